// The page bridge end to end: page requests into Invoke, program events
// into the page's listeners, queries and URL requests.
#include "libpagehost/allowed_pages.h"
#include "libpagehost/qcef_web_view.h"
#include "tests/libpagehost/pagehost_fixture.h"
#include "tests/support/event_counter.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <functional>

namespace velqo::test {
namespace {

// Answers every box with OK, noting the title and text of the last one.
std::function<int(QObject*)> NoteBox(QString& title, QString& text)
{
    // Both strings are captured by reference, so they must be declared before the answerer that
    // uses this and outlive it. A dialog that is not a message box leaves them empty, which makes
    // the callers' comparisons fail.
    return [&title, &text](QObject* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        title = box ? box->windowTitle() : QString();
        text = box ? box->text() : QString();
        return int(QMessageBox::Ok);
    };
}

// One widget with one loaded page serves the whole suite, which saves a page load per test. In
// return a test must leave the page where it was and put back whatever it changes on the view, or
// the tests after it start from a different state.
class PageBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder has to be allowed before the page loads and calls in; a page outside the
        // allowed places gets its calls refused.
        AllowedPages::AllowFolder(QStringLiteral(MIROLAN_PAGEHOST_PAGES));
        widget_ = new RecordingWidget(PageUrl(QStringLiteral("bridge.html")));
        widget_->resize(400, 300);
        widget_->show();
        ASSERT_TRUE(widget_->WaitReady());
    }
    static void TearDownTestSuite()
    {
        delete widget_;
        widget_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(widget_, nullptr);
        // Calls recorded late in an earlier test would otherwise be taken for this test's own.
        widget_->invokes.clear();
    }

    // Sends the page calls, then a closing call, and returns what arrived
    // before the closing one (calls keep their order).
    static QStringList CallsArriving(const QStringList& page_calls)
    {
        for (const QString& call : page_calls)
            widget_->RunPageScript(call);
        // The closing call marks the end of the batch. Once it is seen, a call sent earlier has
        // either been recorded or been dropped, so a test can show that nothing arrived without
        // waiting out a fixed time.
        widget_->RunPageScript(QStringLiteral("clientBridge.invokeMethod('callClientFun', 'end')"));
        EXPECT_TRUE(WaitUntilEnd());
        QStringList arrived = widget_->invokes;
        // This takes out each entry equal to "end", so a test can't use that word as the text of a
        // call of its own.
        arrived.removeAll(QStringLiteral("end"));
        widget_->invokes.clear();
        return arrived;
    }
    static bool WaitUntilEnd()
    {
        return WaitUntil([] { return widget_->invokes.contains(QStringLiteral("end")); }, 10000);
    }
    // The echo of one program event: its name and its data.
    static QJsonObject NextEcho()
    {
        // On a timeout the empty object makes the caller's comparisons fail, where takeFirst on an
        // empty list would not be allowed. Only the first entry is taken, so a doubled event stays
        // in the list for a later check to find.
        if (!widget_->WaitInvokes(1, 10000))
            return QJsonObject();
        const QJsonObject echo = QJsonDocument::fromJson(widget_->invokes.takeFirst().toUtf8()).object();
        return echo;
    }

    static RecordingWidget* widget_;
};

RecordingWidget* PageBridgeTest::widget_ = nullptr;

TEST_F(PageBridgeTest, ClientCallReachesInvokeWithItsFirstArgumentAsText)
{
    struct Case {
        const char* arguments;
        const char* expected;
    };
    // The first column is script source pasted between the parentheses of the call, the second the
    // text Invoke must get. In "5, 'dropped', 7" the number 5 arrives as the text "5" and the rest
    // is gone. The C++ literals are raw, so the doubled backslash is a JavaScript escape and
    // arrives as a single one.
    const Case cases[] = {
        {R"('{"requesttype":28}')", R"({"requesttype":28})"},
        {"5", "5"},
        {"5, 'dropped', 7", "5"},
        {"true", "true"},
        {"2.5", "2.5"},
        {R"('quote " backslash \\ </script> 中文')", R"(quote " backslash \ </script> 中文)"},
        // Long enough to cross between the page's worlds as a copy, not as text.
        {"7, 'x'.repeat(1500)", "7"},
    };
    for (const Case& c : cases) {
        const QStringList arrived = CallsArriving(
            {QStringLiteral("clientBridge.invokeMethod('callClientFun', %1)").arg(c.arguments)});
        EXPECT_EQ(arrived, QStringList{QString::fromUtf8(c.expected)}) << c.arguments;
    }
}

// The method name is matched with its case, so two spellings that differ only in capitals are
// dropped like a foreign name. The right name without an argument is dropped too, but leaves a
// debug line.
TEST_F(PageBridgeTest, OtherMethodsAndEmptyCallsReachNobody)
{
    DebugLines lines;
    const QStringList arrived = CallsArriving({
        QStringLiteral("clientBridge.invokeMethod('CallClientFun', 'x')"),
        QStringLiteral("clientBridge.invokeMethod('callclientfun', 'x')"),
        QStringLiteral("clientBridge.invokeMethod('otherMethod', 'x')"),
        QStringLiteral("clientBridge.invokeMethod('callClientFun')"),
    });
    EXPECT_TRUE(arrived.isEmpty()) << arrived.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.Contains(QStringLiteral("callClientFun without an argument ignored")));
}

TEST_F(PageBridgeTest, WithoutHandlerTheCallIsDroppedWithADebugLine)
{
    DebugLines lines;
    widget_->view()->setInvokeHandler(nullptr);
    // Sent directly, not through CallsArriving: with no handler the closing call would not be
    // recorded either, and the helper would wait out its ten seconds.
    widget_->RunPageScript(
        QStringLiteral("clientBridge.invokeMethod('callClientFun', '{\"requesttype\":28}')"));
    const bool written = lines.WaitFor(QStringLiteral("outer_hanlder_ is null when web calling"));
    // The handler goes back before the results are judged, since the shared widget needs it in the
    // tests that follow.
    widget_->view()->setInvokeHandler(widget_);
    EXPECT_TRUE(written);
    EXPECT_TRUE(widget_->invokes.isEmpty());
}

TEST_F(PageBridgeTest, ProgramTextArrivesByteExactInThePageListener)
{
    // These texts would change or run as code if they were pasted into script source: a quote
    // would end the literal, a backslash would be eaten, a line break would be a syntax error.
    // They must arrive as plain data, down to the character outside the 16-bit range.
    const std::wstring texts[] = {
        L"",
        L"plain",
        L"it's \"quoted\" \\ back\\slash </script><script>alert(1)</script>",
        L"line\nbreak\ttab ${x} `tick` \u4e2d\u6587 \U0001F600",
        L"'); window.hacked = 1; ('",
        // Long enough to cross between the page's worlds as a copy, not as text.
        std::wstring(1500, L'\u4e2d') + L"\"\\</script>\n\U0001F600",
    };
    for (const std::wstring& text : texts) {
        EXPECT_TRUE(widget_->callJavaScript(QStringLiteral("appendChat"), text));
        // Waiting for the echo before the next send ties each echo to its text; the name and data
        // are then compared with what was just sent.
        const QJsonObject echo = NextEcho();
        EXPECT_EQ(echo.value(QStringLiteral("event")).toString(), QStringLiteral("appendChat"));
        EXPECT_EQ(echo.value(QStringLiteral("data")).toObject().value(QStringLiteral("args")).toString(),
                  QString::fromStdWString(text));
    }
    // Exactly one event per call.
    EXPECT_TRUE(CallsArriving({}).isEmpty());
}

// A page that has gone quiet no longer wakes the program through its
// channel, and the bridge still works both ways afterwards.
TEST_F(PageBridgeTest, AnIdlePageChannelStopsTickingAndStillCarriesCalls)
{
    auto* channel = widget_->view()->findChild<QWebChannel*>();
    ASSERT_NE(channel, nullptr);
    // The publisher's class is private to Qt WebChannel, so it is found among the channel's
    // children by its class name. A Qt version that names or parents it differently would stop the
    // test at the ASSERT below.
    QObject* publisher = nullptr;
    for (QObject* child : channel->children()) {
        if (qstrcmp(child->metaObject()->className(), "QMetaObjectPublisher") == 0)
            publisher = child;
    }
    ASSERT_NE(publisher, nullptr);
    EventCounter ticks(publisher, QEvent::Timer);
    // A call first, so that the channel has carried traffic and the silence measured afterwards is
    // that of a page gone quiet, not of one never used.
    EXPECT_EQ(CallsArriving({QStringLiteral("clientBridge.invokeMethod('callClientFun', 'before')")}),
              QStringList{QStringLiteral("before")});
    // Ticks that belong to the call just made are not held against the idle second.
    ticks.count = 0;
    WaitUntil([] { return false; }, 1000);
    // Left running, the channel's timer would tick twenty times.
    EXPECT_LE(ticks.count, 1);

    // Both directions are tried after the pause, because a timer that stops for good could leave
    // program events or page calls stuck.
    EXPECT_TRUE(widget_->callJavaScript(QStringLiteral("appendChat"), std::wstring(L"after")));
    EXPECT_EQ(NextEcho().value(QStringLiteral("data")).toObject().value(QStringLiteral("args")).toString(),
              QStringLiteral("after"));
    EXPECT_EQ(CallsArriving({QStringLiteral("clientBridge.invokeMethod('callClientFun', 'again')")}),
              QStringList{QStringLiteral("again")});
    publisher->removeEventFilter(&ticks);
}

// The type of the later arguments picks the overload, and each has its own fixed outcome. A bool
// is set to false, a string is emptied and a QVariant keeps its 42. A real callback makes the call
// return false and is not run, while a null callback pointer gives true.
TEST_F(PageBridgeTest, ScriptOverloadsRunNothingAndComputeTheirResults)
{
    bool flag = true;
    QString text = QStringLiteral("before");
    QVariant value(42);
    int callbacks = 0;
    WebWidget::ScriptCallback callback = [&callbacks](const QVariant&) { ++callbacks; };

    EXPECT_TRUE(widget_->callJavaScript(QStringLiteral("window.touched = 1")));
    EXPECT_TRUE(widget_->callJavaScript(QStringLiteral("window.touched = 2"), flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(widget_->callJavaScript(QStringLiteral("window.touched = 3"), text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(widget_->callJavaScript(QStringLiteral("window.touched = 4"), value));
    EXPECT_EQ(value, QVariant(42));
    EXPECT_FALSE(widget_->callJavaScript(QStringLiteral("window.touched = 5"), &callback));
    EXPECT_TRUE(widget_->callJavaScript(QStringLiteral("window.touched = 6"),
                                        static_cast<WebWidget::ScriptCallback*>(nullptr)));
    EXPECT_TRUE(widget_->callJavaScript(QStringLiteral("appendChat"), QStringLiteral("a"),
                                        QStringLiteral("b"), QStringLiteral("c")));
    EXPECT_TRUE(
        widget_->callJavaScript(QStringLiteral("appendChat"), QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(widget_->callJavaScript(QStringLiteral("appendChat"), QStringLiteral("a"), &callback));

    // The page itself is asked whether any of the six assignments ran: typeof gives "undefined"
    // only if window.touched was never set. The exact list also leaves no room for an echo of the
    // appendChat calls above.
    const QStringList arrived = CallsArriving(
        {QStringLiteral("clientBridge.invokeMethod('callClientFun', 'touched:' + typeof window.touched)")});
    EXPECT_EQ(arrived, QStringList{QStringLiteral("touched:undefined")});
    EXPECT_EQ(callbacks, 0);
}

TEST_F(PageBridgeTest, QueryIsShownThenAnsweredUpperCased)
{
    // The long request and its answer cross between the page's worlds as
    // copies, not as text.
    for (const QString& request : {QStringLiteral("abc 中"), QStringLiteral("abc 中") + QString(1500, 'q')}) {
        QString title;
        QString text;
        // Made anew in each round, so its count covers one request and must be exactly one.
        ScopedModalAnswerer answerer(NoteBox(title, text));
        const QStringList arrived =
            CallsArriving({QStringLiteral("clientBridge.query('%1').then(function (r) {"
                                          "  clientBridge.invokeMethod('callClientFun', "
                                          "'answer:' + r); })")
                               .arg(request)});
        // The answer comes after the closing call; wait for it.
        ASSERT_TRUE(arrived.isEmpty() ? widget_->WaitInvokes(1, 10000) : true);
        // The answer may have been recorded before the closing call or after it; joining both
        // lists gives the same result either way.
        const QStringList all = arrived + widget_->invokes;
        widget_->invokes.clear();
        // The answer is the request in capitals: "abc 中" comes back as "ABC 中", since the Chinese
        // character has no case.
        EXPECT_EQ(all, QStringList{QStringLiteral("answer:") + request.toUpper()});
        EXPECT_EQ(answerer.count(), 1);
        EXPECT_EQ(title, QStringLiteral("QCef Query Request"));
        EXPECT_EQ(text, QStringLiteral("Current Thread: QT_UI\r\nQuery: ") + request);
    }
}

TEST_F(PageBridgeTest, QueriesAreAnsweredOneAtATimeInTheirOrder)
{
    // Each box stays open a while, as a person would leave it; the queries
    // asked meanwhile must wait for it, not open boxes inside it.
    int depth = 0;
    int deepest = 0;
    QStringList shown;
    ScopedModalAnswerer answerer([&](QObject* dialog) {
        // Depth goes up on entering the handler and down on leaving it. A box opened while another
        // is still being answered would raise it to 2, and deepest keeps that peak after depth has
        // fallen back to 0.
        deepest = std::max(deepest, ++depth);
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // Keeps what follows the first "Query: " in the box text, so a text ending in "Query: a"
        // is noted as "a".
        shown.append(box ? box->text().section(QStringLiteral("Query: "), 1) : QString());
        WaitUntil([] { return false; }, 300);
        --depth;
        return int(QMessageBox::Ok);
    });
    // One script asks the three queries in a row without waiting for an answer, so the second and
    // third are already on their way while the first box is open.
    widget_->RunPageScript(
        QStringLiteral("['a', 'b', 'c'].forEach(function (q) { clientBridge.query(q).then(function (r) {"
                       "  clientBridge.invokeMethod('callClientFun', 'answer:' + r); }); })"));
    ASSERT_TRUE(widget_->WaitInvokes(3, 10000));
    EXPECT_EQ(widget_->invokes, (QStringList{"answer:A", "answer:B", "answer:C"}));
    EXPECT_EQ(shown, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(deepest, 1);
}

// A plain TEST with a widget of its own, because the shared one must not be destroyed in the
// middle of the suite.
TEST(PageBridgeLifetime, WindowClosedWhileAQueryBoxIsOpen)
{
    // The window (and with it the box and the view) goes while the box is
    // open: the view must not answer the query afterwards.
    AllowedPages::AllowFolder(QStringLiteral(MIROLAN_PAGEHOST_PAGES));
    auto* widget = new RecordingWidget(PageUrl(QStringLiteral("bridge.html")));
    widget->show();
    ASSERT_TRUE(widget->WaitReady());
    // QPointer turns null when the widget is destroyed, which lets the test check for that without
    // touching the deleted object.
    QPointer<QWidget> alive(widget);
    ScopedModalAnswerer answerer([&](QObject* dialog) {
        EXPECT_NE(qobject_cast<QMessageBox*>(dialog), nullptr);
        // The widget is deleted from inside the handling of its own query. From here on neither
        // the widget nor the dialog may be used, so the handler only returns a number.
        delete widget;
        return int(QMessageBox::Ok);
    });
    widget->RunPageScript(QStringLiteral("clientBridge.query('bye')"));
    EXPECT_TRUE(WaitUntil([&] { return answerer.count() == 1; }, 10000));
    EXPECT_TRUE(alive.isNull());
    WaitUntil([] { return false; }, 100);  // let anything queued for the view run
}

TEST_F(PageBridgeTest, ClientSchemeNavigationIsAUrlRequest)
{
    QString title;
    QString text;
    ScopedModalAnswerer answerer(NoteBox(title, text));
    // The page asks by navigating. The program must take the address as a request and show it in
    // full, query string included, and not load it as a page.
    widget_->RunPageScript(QStringLiteral("location.href = 'client://open/course?id=7'"));
    ASSERT_TRUE(WaitUntil([&] { return answerer.count() == 1; }, 10000));
    EXPECT_EQ(title, QStringLiteral("QCef Url Request"));
    EXPECT_EQ(text, QStringLiteral("Current Thread: QT_UI\r\nUrl: client://open/course?id=7"));
    // The page stays where it was and keeps working.
    EXPECT_EQ(CallsArriving({}), QStringList());
    EXPECT_TRUE(widget_->url().endsWith(QStringLiteral("bridge.html")));
}

TEST_F(PageBridgeTest, ChangeColorSendsALowerCaseColourName)
{
    widget_->view()->changeColor();
    const QJsonObject echo = NextEcho();
    EXPECT_EQ(echo.value(QStringLiteral("event")).toString(), QStringLiteral("colorChange"));
    const QString colour =
        echo.value(QStringLiteral("data")).toObject().value(QStringLiteral("color")).toString();
    // The colour itself is not fixed, so only its form is checked: "#1a2b3c" passes, while
    // "#1A2B3C" or a value without the number sign fails.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#[0-9a-f]{6}$")).match(colour).hasMatch())
        << colour.toStdString();
}

TEST_F(PageBridgeTest, ForeignFrameGetsNoBridge)
{
    // The frame's file is copied out of the allowed folder, while the page that hosts it stays
    // inside. The frame must be judged by itself and not gain the bridge from the page around it.
    const QString foreign = TestEnvironment::MakeFolder(QStringLiteral("foreign_frame"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MIROLAN_PAGEHOST_PAGES "/inner_frame.html"),
                            foreign + QStringLiteral("/inner_frame.html")));
    RecordingWidget host(PageUrl(QStringLiteral("frame_host.html")));
    ASSERT_TRUE(host.WaitReady());
    host.RunPageScript(QStringLiteral("var f = document.createElement('iframe'); f.src = '%1';"
                                      "document.body.appendChild(f);")
                           .arg(QUrl::fromLocalFile(foreign + "/inner_frame.html").toString()));
    ASSERT_TRUE(host.WaitInvokes(1, 10000));
    EXPECT_EQ(host.invokes, QStringList{QStringLiteral("frame:undefined,undefined")});
}

TEST_F(PageBridgeTest, PageOutsideTheAllowedPlacesIsRefused)
{
    // The same bridge.html that works in the other tests, so the place it is loaded from is the
    // only thing that can cause the refusal.
    const QString foreign = TestEnvironment::MakeFolder(QStringLiteral("foreign_page"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MIROLAN_PAGEHOST_PAGES "/bridge.html"),
                            foreign + QStringLiteral("/bridge.html")));
    const QString url = QUrl::fromLocalFile(foreign + QStringLiteral("/bridge.html")).toString();
    DebugLines lines;
    RecordingWidget page(url);
    ASSERT_TRUE(WaitUntil([&] { return page.loaded; }, 20000));
    page.RunPageScript(QStringLiteral("clientBridge.invokeMethod('callClientFun', 'sneaky')"));
    EXPECT_TRUE(
        WaitUntil([&] { return lines.Contains(QStringLiteral("page call refused from ") + url); }, 10000));
    EXPECT_TRUE(page.invokes.isEmpty());
    // Nor does the program's event reach it.
    page.callJavaScript(QStringLiteral("appendChat"), std::wstring(L"secret"));
    EXPECT_FALSE(page.WaitInvokes(1, 500));
    // The page's own record is read directly. An empty invokes list alone would prove little,
    // because this page's calls are refused and an echo could not come back even if the event had
    // arrived.
    EXPECT_EQ(page.EvalInPage(QStringLiteral("window.received.length")).toInt(), 0);
    // Nor may it ask for anything by URL.
    ScopedModalAnswerer answerer([](QObject*) { return int(QMessageBox::Ok); });
    page.RunPageScript(QStringLiteral("location.href = 'client://open/course?id=7'"));
    EXPECT_TRUE(lines.WaitFor(QStringLiteral("page URL request refused from ") + url, 10000));
    EXPECT_EQ(answerer.count(), 0);
}

// An event sent while the page is leaving is held for the next document:
// it reaches that document only when the next page may use the bridge.
TEST(PageBridgeNavigationTest, HeldEventsGoOnlyToAnAllowedNextPage)
{
    AllowedPages::AllowFolder(QStringLiteral(MIROLAN_PAGEHOST_PAGES));
    const QString foreign = TestEnvironment::MakeFolder(QStringLiteral("foreign_next"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MIROLAN_PAGEHOST_PAGES "/bridge.html"),
                            foreign + QStringLiteral("/bridge.html")));
    struct Case {
        QString next;
        QString received;
    };
    // The allowed case adds "?next" so that its address differs from the page being left; the wait
    // below can then tell the new document from the old one.
    const Case cases[] = {
        {PageUrl(QStringLiteral("bridge.html")) + QStringLiteral("?next"), QStringLiteral("appendChat:held")},
        {QUrl::fromLocalFile(foreign + QStringLiteral("/bridge.html")).toString(), QString()},
    };
    for (const Case& c : cases) {
        RecordingWidget page(PageUrl(QStringLiteral("bridge.html")));
        ASSERT_TRUE(page.WaitReady());
        bool sent = false;
        // The event is sent from loadStarted, when the old document is on its way out and the next
        // is not up yet. The sent flag keeps it to one event, should loading start again.
        QObject::connect(page.view()->browserWidget()->page(), &QWebEnginePage::loadStarted, &page, [&] {
            if (!sent)
                page.callJavaScript(QStringLiteral("appendChat"), std::wstring(L"held"));
            sent = true;
        });
        // Cleared before the navigation, or the flag from the first load would already satisfy
        // half of the wait below.
        page.loaded = false;
        page.RunPageScript(QStringLiteral("location.href = '%1'").arg(c.next));
        ASSERT_TRUE(WaitUntil([&] { return page.loaded && page.url() == c.next; }, 20000));
        ASSERT_TRUE(sent);
        // The allowed page answers at once; the foreign one gets its time.
        if (c.received.isEmpty())
            WaitUntil([] { return false; }, 1000);
        else
            EXPECT_TRUE(page.WaitInvokes(1, 10000));
        // Read from the new document itself, so it covers both outcomes: the one held event as
        // "appendChat:held", or an empty string when nothing was delivered.
        EXPECT_EQ(page.EvalInPage(QStringLiteral("window.received.join('|')")).toString(), c.received)
            << c.next.toStdString();
    }
}

// A document the renderer made without the page's scripts has no bridge:
// the scripts are given again and the page loaded again, once, with them.
TEST(PageWithoutBridgeTest, IsLoadedAgainOnce)
{
    AllowedPages::AllowFolder(QStringLiteral(MIROLAN_PAGEHOST_PAGES));
    struct Case {
        bool scripts_missing;
        int loads;
    };
    for (const Case c : {Case{false, 1}, Case{true, 2}}) {
        SCOPED_TRACE(c.scripts_missing);
        // Starts with an empty address so that the scripts can be taken away before the first real
        // navigation makes a document.
        RecordingWidget page{QString()};
        QWebEnginePage* engine_page = page.view()->browserWidget()->page();
        if (c.scripts_missing) {
            // findScripts returns a list of its own, so removing from the collection does not
            // disturb the loop.
            for (const QWebEngineScript& script :
                 engine_page->scripts().findScripts(QStringLiteral("clientBridge.page")))
                engine_page->scripts().remove(script);
        }
        int started = 0;
        int finished = 0;
        QObject::connect(engine_page, &QWebEnginePage::loadStarted, &page, [&] { ++started; });
        QObject::connect(engine_page, &QWebEnginePage::loadFinished, &page, [&] { ++finished; });
        page.view()->navigateToUrl(PageUrl(QStringLiteral("bridge.html")));
        // Waits for at least the expected number of loads; the exact comparison comes after the
        // extra pause, so one load too many fails as well as one too few.
        ASSERT_TRUE(WaitUntil([&] { return finished >= c.loads; }, 20000));
        // Time for a further load that must not come.
        WaitUntil([] { return false; }, 1500);
        EXPECT_EQ(started, c.loads);
        EXPECT_EQ(finished, c.loads);
        // The bridge must be there in both cases; where the scripts were removed, only the second
        // load can have brought it.
        EXPECT_EQ(page.EvalInPage(QStringLiteral("typeof window.clientBridge")).toString(),
                  QStringLiteral("object"));
    }
}

// A page whose renderer ends (it crashed, or was killed) is loaded again in
// a new one, bridge and all; one whose new renderer ends at once again is
// left, not loaded over and over.
TEST(PageWhoseRendererEndedTest, IsLoadedAgainOnce)
{
    AllowedPages::AllowFolder(QStringLiteral(MIROLAN_PAGEHOST_PAGES));
    RecordingWidget page(PageUrl(QStringLiteral("bridge.html")));
    ASSERT_TRUE(page.WaitReady());
    QWebEnginePage* engine_page = page.view()->browserWidget()->page();
    int ended = 0;
    QObject::connect(engine_page, &QWebEnginePage::renderProcessTerminated, &page, [&] { ++ended; });

    const qint64 first = engine_page->renderProcessPid();
    ASSERT_GT(first, 0);
    // Cleared before the kill, so that only a load made after it can set the flag again.
    page.loaded = false;
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] { return ended == 1; }, 20000));
    ASSERT_TRUE(page.WaitReady()) << "the page did not come back";
    const qint64 second = engine_page->renderProcessPid();
    EXPECT_GT(second, 0);
    // A different process id shows that a new renderer took over, while the page object and its
    // address stayed the same.
    EXPECT_NE(second, first);
    EXPECT_EQ(page.url(), PageUrl(QStringLiteral("bridge.html")));

    page.loaded = false;
    ASSERT_EQ(::kill(pid_t(second), SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] { return ended == 2; }, 20000));
    // Time for a load that must not come.
    WaitUntil([] { return false; }, 2000);
    EXPECT_FALSE(page.loaded);
    // An id of 0 means no renderer is running for the page, so it was left as it ended and no new
    // one was started.
    EXPECT_EQ(engine_page->renderProcessPid(), 0);
}

}  // namespace
}  // namespace velqo::test
