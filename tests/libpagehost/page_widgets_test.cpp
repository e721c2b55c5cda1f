// The page widgets: load reports, download relays, the proxy, the shape of
// the meta-objects and which pages may use the bridge.
#include "libbedrock/safe_name.h"
#include "libpagehost/allowed_pages.h"
#include "libpagehost/custom_cef_view.h"
#include "libpagehost/lib_pagehost.h"
#include "libpagehost/qcef_web_view.h"
#include "libpagehost/web_browser_proxy_widget.h"
#include "tests/libpagehost/pagehost_fixture.h"
#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <utility>

namespace velqo::test {
namespace {

class PageWidgetsTest : public ::testing::Test {
protected:
    // Allows the pages folder before the first test runs, since the tests load bridge.html from it
    // and need its bridge to answer. gtest reaches this through the derived fixture as well, so
    // the same folder is allowed again when the DownloadTest suite starts.
    static void SetUpTestSuite() { AllowedPages::AllowFolder(QStringLiteral(MIROLAN_PAGEHOST_PAGES)); }
};

TEST_F(PageWidgetsTest, FailedLoadCallsLoadErrorAndGoodLoadCallsNothing)
{
    DebugLines lines;
    // The folder exists but nothing.html is not created in it, so the load has to fail.
    const QString missing =
        TestEnvironment::MakeFolder(QStringLiteral("missing_page")) + QStringLiteral("/nothing.html");
    RecordingWidget widget(QUrl::fromLocalFile(missing).toString());
    ASSERT_TRUE(WaitUntil([&] { return !widget.load_errors.isEmpty(); }, 20000));
    // Comparing the whole list also shows that one failed load gives exactly one call.
    EXPECT_EQ(widget.load_errors, QList<int>{-6});
    EXPECT_TRUE(lines.Contains(QStringLiteral("--------------cef load start")));
    EXPECT_TRUE(lines.Contains(QStringLiteral("--------------cef load error")));

    // The failed load may already have set this flag. Left true, it would let WaitReady go on
    // before the new page has finished loading.
    widget.loaded = false;
    widget.load(PageUrl(QStringLiteral("bridge.html")));
    ASSERT_TRUE(widget.WaitReady());
    EXPECT_TRUE(lines.Contains(QStringLiteral("--------------cef load end")));
    EXPECT_EQ(widget.load_errors, QList<int>{-6});
    // WaitReady saw the good load through the engine page's own signal, which sets loaded. The
    // widget's loadFinished override must stay uncalled.
    EXPECT_EQ(widget.load_finished, 0);
    EXPECT_EQ(widget.url(), PageUrl(QStringLiteral("bridge.html")));

    // A refused connection fails too, with the engine's general code.
    widget.load(QStringLiteral("http://127.0.0.1:1/closed.html"));
    // The list still holds the -6 of the first load, so a second entry means that this load has
    // failed.
    ASSERT_TRUE(WaitUntil([&] { return widget.load_errors.size() == 2; }, 20000));
    EXPECT_EQ(widget.load_errors.last(), -2);
    EXPECT_EQ(widget.load_finished, 0);
}

// Prepares a download that a page starts. SetUp registers the reply before the page can ask for
// it, then waits until the page has loaded and its bridge answers, because StartDownload runs a
// script inside that page.
class DownloadTest : public PageWidgetsTest {
protected:
    void SetUp() override
    {
        HttpReply file;
        file.body = QByteArray(300 * 1024, 'm');
        // The attachment header makes the engine treat the reply as a download instead of showing
        // it.
        file.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"lesson.bin\""}};
        stub_.On("/lesson.bin", file);
        folder_ = TestEnvironment::MakeFolder(QStringLiteral("downloads_%1").arg(++round_));
        widget_ = std::make_unique<RecordingWidget>(PageUrl(QStringLiteral("bridge.html")));
        ASSERT_TRUE(widget_->WaitReady());
    }
    void StartDownload()
    {
        // Setting location.href begins a navigation, which becomes a download once the attachment
        // reply arrives, so bridge.html stays the loaded page.
        widget_->RunPageScript(QStringLiteral("location.href = '%1'").arg(stub_.Url("/lesson.bin")));
    }

    HttpStub stub_;
    QString folder_;
    // Declared after stub_ and so destroyed before it: the widget goes while the server of its
    // downloads still exists.
    std::unique_ptr<RecordingWidget> widget_;
    // Static because gtest builds a new fixture object for each test: the first test gets
    // downloads_1, the next downloads_2.
    static int round_;
};

int DownloadTest::round_ = 0;

TEST_F(DownloadTest, ContinuedDownloadReportsBeforeProgressEndWithOneId)
{
    // The test does not create sub, so saving the file has to.
    const QString target = folder_ + QStringLiteral("/sub/kept.bin");
    QList<QString> order;
    QList<uint> ids;
    QObject::connect(widget_.get(), &QCefViewWidget::SigBeforeDownloadTask,
                     [&](uint id, const QString& name, const QString& url) {
                         order.append(QStringLiteral("before"));
                         ids.append(id);
                         EXPECT_EQ(name, QStringLiteral("lesson.bin"));
                         EXPECT_EQ(url, stub_.Url("/lesson.bin"));
                         // The answer is given while the signal is still being delivered. It sets
                         // the path that the progress reports must then carry.
                         widget_->ContinueDownloadTask(id, target);
                     });
    QList<qlonglong> totals;
    QObject::connect(widget_.get(), &QCefViewWidget::SigDownloadProgress,
                     [&](const QString& path, qlonglong total, qlonglong, int percent, qlonglong, uint id) {
                         // The number of progress reports varies with timing, so a run of them is
                         // stored once: before, progress, progress, end becomes before, progress,
                         // end. A report that came before the announcement would still show up as
                         // a wrong order.
                         if (order.isEmpty() || order.last() != QLatin1String("progress"))
                             order.append(QStringLiteral("progress"));
                         ids.append(id);
                         totals.append(total);
                         EXPECT_EQ(path, target);
                         EXPECT_GE(percent, 0);
                     });
    QObject::connect(widget_.get(), &QCefViewWidget::SigDownloadTaskEnd, [&](uint id) {
        order.append(QStringLiteral("end"));
        ids.append(id);
    });
    StartDownload();
    ASSERT_TRUE(WaitUntil([&] { return order.contains(QStringLiteral("end")); }, 20000));
    EXPECT_EQ(order, (QList<QString>{"before", "progress", "end"}));
    // True when all collected ids are equal: 7, 7, 7 gives 3 == 3, while 7, 7, 8 gives 2 against
    // 3. The wait above ensures that the list is not empty.
    EXPECT_EQ(ids.count(ids.first()), ids.size());
    // The last report must know the full size, 307200 bytes.
    EXPECT_EQ(totals.last(), 300 * 1024);
    // Starting a download is no failed load.
    EXPECT_TRUE(widget_->load_errors.isEmpty());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(300 * 1024, 'm'));
}

TEST_F(DownloadTest, CancelledOrUnansweredDownloadLeavesNoFile)
{
    // The first round cancels from the handler, the second gives no answer at all. Both must end
    // without an end signal or a file.
    for (const bool answer : {true, false}) {
        DebugLines lines;
        // Zero stands for "not announced yet", so the wait below relies on a download id that is
        // not zero.
        uint announced = 0;
        int ends = 0;
        auto before = QObject::connect(widget_.get(), &QCefViewWidget::SigBeforeDownloadTask,
                                       [&](uint id, const QString&, const QString&) {
                                           announced = id;
                                           if (answer)
                                               widget_->CancelDownloadTask(id);
                                       });
        auto end =
            QObject::connect(widget_.get(), &QCefViewWidget::SigDownloadTaskEnd, [&](uint) { ++ends; });
        StartDownload();
        ASSERT_TRUE(WaitUntil([&] { return announced != 0; }, 20000));
        if (answer) {
            // Contains compares whole lines, so the id in the text must be the one announced in
            // this round.
            EXPECT_TRUE(
                lines.Contains(QStringLiteral("QCefViewWidget::CancelDownloadTask(id=%1)").arg(announced)));
        }
        // The page keeps working and nothing was written.
        ASSERT_TRUE(widget_->Ping());
        EXPECT_EQ(ends, 0);
        EXPECT_TRUE(QDir(folder_).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        // Both handlers refer to locals of this round, and widget_ outlives them. Left connected,
        // they would run in the next round on variables that are gone.
        QObject::disconnect(before);
        QObject::disconnect(end);
    }
}

// The page names the file; callers get a name that is one plain path
// component, whatever the page said (the engine keeps ":" and "..").
TEST_F(DownloadTest, SuggestedNameIsASafeFileName)
{
    // Traced by hand: in the first name ":" becomes "_" and ".." becomes "__". In the second, the
    // backslashes act as escapes inside the quoted header value, leaving a..b.bin, which gives
    // a__b.bin. A single dot before the extension stays, as the last name shows.
    const std::pair<const char*, QString> names[] = {
        {"lesson:1..bin", QStringLiteral("lesson_1__bin")},
        {"a\\..\\b.bin", QStringLiteral("a__b.bin")},
        {"课件..pdf", QStringLiteral("课件__pdf")},
        {"lesson.bin", QStringLiteral("lesson.bin")},
    };
    for (const auto& [name, expected] : names) {
        HttpReply file;
        file.body = "x";
        file.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", QByteArray("attachment; filename=\"") + name + "\""}};
        // The path is the same in each round, so the new reply has to take the place of the one
        // before it.
        stub_.On("/named", file);
        QString announced;
        auto before = QObject::connect(widget_.get(), &QCefViewWidget::SigBeforeDownloadTask,
                                       [&](uint id, const QString& suggested, const QString&) {
                                           announced = suggested;
                                           widget_->CancelDownloadTask(id);
                                       });
        widget_->RunPageScript(QStringLiteral("location.href = '%1'").arg(stub_.Url("/named")));
        ASSERT_TRUE(WaitUntil([&] { return !announced.isEmpty(); }, 20000)) << name;
        QObject::disconnect(before);
        EXPECT_EQ(announced, expected) << name;
        // Checked apart from the expected text, so that a wrong entry in the table cannot hide a
        // name that the library's own rule refuses.
        EXPECT_TRUE(IsSafeName(announced)) << name;
        ASSERT_TRUE(widget_->Ping());
    }
}

TEST_F(PageWidgetsTest, ProxyForwardsToItsInnerWidget)
{
    QWidget parent;
    WebBrowserProxyWidget proxy(PageUrl(QStringLiteral("bridge.html")), &parent);
    ASSERT_NE(proxy.inner(), nullptr);
    // The parent passed to the constructor does not become the proxy's parent widget; the inner
    // widget is a child of the proxy itself.
    EXPECT_EQ(proxy.parentWidget(), nullptr);
    EXPECT_EQ(proxy.inner()->parentWidget(), &proxy);
    ASSERT_TRUE(WaitUntil([&] { return proxy.url() == PageUrl(QStringLiteral("bridge.html")); }, 20000));
    EXPECT_TRUE(proxy.Invoke(QStringLiteral("{}")).isEmpty());
    // Starts as true so that the call can be seen to clear it.
    bool flag = true;
    EXPECT_TRUE(proxy.callJavaScript(QStringLiteral("x"), flag));
    EXPECT_FALSE(flag);
    WebWidget::ScriptCallback callback = [](const QVariant&) {};
    // The overloads differ in their result: the one taking a callback reports false, those taking
    // a bool or a wide string report true.
    EXPECT_FALSE(proxy.callJavaScript(QStringLiteral("x"), &callback));
    EXPECT_TRUE(proxy.callJavaScript(QStringLiteral("appendChat"), std::wstring(L"x")));

    // Without an address the proxy still creates its inner widget, so forwarding calls have a
    // target.
    WebBrowserProxyWidget empty;
    EXPECT_EQ(empty.inner()->parentWidget(), &empty);
    EXPECT_TRUE(empty.url().isEmpty());
}

// Lists the methods that the class itself declares, in meta-object order. Starting at methodOffset
// leaves out inherited ones, so an override appears here if its class declares it as a slot again.
// Signatures are in Qt's normalized form, where const QString& reads QString.
QStringList MethodSignatures(const QMetaObject& meta, QMetaMethod::MethodType type)
{
    QStringList names;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == type)
            names.append(QString::fromLatin1(meta.method(i).methodSignature()));
    }
    return names;
}

TEST(PageHostShape, MetaObjectsCarryTheExpectedNamesSignalsAndSlots)
{
    EXPECT_STREQ(WebWidget::staticMetaObject.className(), "velqo::WebWidget");
    EXPECT_STREQ(QCefViewWidget::staticMetaObject.className(), "velqo::QCefViewWidget");
    EXPECT_STREQ(WebBrowserWidget::staticMetaObject.className(), "velqo::WebBrowserWidget");
    EXPECT_STREQ(WebBrowserProxyWidget::staticMetaObject.className(), "velqo::WebBrowserProxyWidget");
    // The one class of these six outside the velqo namespace; the meta-object name includes the
    // namespace.
    EXPECT_STREQ(CustomCefView::staticMetaObject.className(), "CustomCefView");
    EXPECT_STREQ(QCefWebView::staticMetaObject.className(), "velqo::QCefWebView");

    const QStringList web_slots = {"loadStarted()",    "loadFinished(bool)", "linkClicked(QUrl)",
                                   "loadError(int)",   "Invoke(QString)",    "Invoke2(QString)",
                                   "Invoke3(QString)", "Invoke4(QString)",   "Invoke5(QString)",
                                   "Invoke6(QString)", "Invoke7(QString)",   "Invoke8(QString)"};
    EXPECT_EQ(MethodSignatures(WebWidget::staticMetaObject, QMetaMethod::Slot), web_slots);
    // The class declares one slot of its own and then repeats the twelve of WebWidget, thirteen in
    // all. The lists are compared in order, so moving a declaration fails the test too.
    EXPECT_EQ(MethodSignatures(QCefViewWidget::staticMetaObject, QMetaMethod::Slot),
              QStringList{"addObjectToJavaScript(QString)"} + web_slots);
    EXPECT_EQ(MethodSignatures(QCefViewWidget::staticMetaObject, QMetaMethod::Signal),
              (QStringList{"SigDownloadProgress(QString,qlonglong,qlonglong,int,qlonglong,uint)",
                           "SigBeforeDownloadTask(uint,QString,QString)", "SigDownloadTaskEnd(uint)"}));
    EXPECT_EQ(MethodSignatures(QCefWebView::staticMetaObject, QMetaMethod::Signal),
              (QStringList{"sigRequestResponse(bool)", "SigLoadError(int)"}));
    EXPECT_TRUE(MethodSignatures(CustomCefView::staticMetaObject, QMetaMethod::Signal).isEmpty());
    // Compiling is the check here: the type must be default constructible and assignable.
    LibPagehost marker;
    marker = LibPagehost();
}

TEST(AllowedPagesTest, OnlyFilesBelowAllowedFoldersAndConfiguredHostsMayUseTheBridge)
{
    const QString root = TestEnvironment::MakeFolder(QStringLiteral("allowed_root"));
    QDir(root).mkpath(QStringLiteral("pages/sub"));
    // Its path begins with the same text as the allowed pages folder, so a plain prefix comparison
    // would wrongly accept c.html.
    QDir(root).mkpath(QStringLiteral("pages_twin"));
    for (const char* file : {"pages/a.html", "pages/sub/b.html", "pages_twin/c.html", "d.html"}) {
        QFile page(root + QLatin1Char('/') + QLatin1String(file));
        // Opening for writing creates the empty file. The pages have to exist, because a missing
        // file is refused even inside the allowed folder.
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    }
    // The link lies inside the allowed folder but leads to d.html outside it, so the decision must
    // follow the link's target.
    QFile::link(root + QStringLiteral("/d.html"), root + QStringLiteral("/pages/link.html"));
    AllowedPages::AllowFolder(root + QStringLiteral("/pages"));
    // Mixed case on purpose: the cases below use other spellings of the same host and must still
    // match.
    AllowedPages::AllowHost(QStringLiteral("Lessons.Example.Test"));

    struct Case {
        QUrl url;
        bool allowed;
    };
    // For hosts, the whole name must match, so a longer name that merely starts with the allowed
    // one fails. The port does not matter, but the scheme does: http and https pass, ftp does not.
    const Case cases[] = {
        {QUrl::fromLocalFile(root + "/pages/a.html"), true},
        {QUrl::fromLocalFile(root + "/pages/sub/b.html"), true},
        {QUrl::fromLocalFile(root + "/pages/../d.html"), false},
        {QUrl::fromLocalFile(root + "/pages_twin/c.html"), false},
        {QUrl::fromLocalFile(root + "/pages/link.html"), false},
        {QUrl::fromLocalFile(root + "/pages/missing.html"), false},
        {QUrl("https://lessons.example.test/home?x=1"), true},
        {QUrl("http://LESSONS.example.test:8080/"), true},
        {QUrl("https://lessons.example.test.evil.test/"), false},
        {QUrl("ftp://lessons.example.test/"), false},
        {QUrl("data:text/html,<p>x</p>"), false},
        {QUrl(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllowedPages::Contains(c.url), c.allowed) << c.url.toString().toStdString();
}

}  // namespace
}  // namespace velqo::test
