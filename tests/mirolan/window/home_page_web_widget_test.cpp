// The home page's half of the page bridge, at the level of request and
// page-function texts: dispatch, the answers that carry the session, upload
// limits and reports, load failures, and the pages that may ask.
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/learn_test_widget.h"

#include "mirolan/session/login_user_record.h"
#include "mirolan/session/user_manager.h"

#include "libbedrock/directory_manager.h"
#include "libcomms/url_configurator.h"

#include "tests/mirolan/window/home_page_support.h"
#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

namespace velqo {
namespace {

using test::PageCall;
using test::RecordingHomePage;
using test::WaitUntil;

// Text that is no JSON object comes back as an empty object, so a wrong answer shows up as missing
// keys and a wrong size instead of stopping the test.
QJsonObject Json(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Read from the configuration on each call, so the tests hold for whatever address is configured.
// They append "token=" straight to it, so any separator before the query has to be part of the
// configured address itself.
QString ConfiguredHome()
{
    return QString::fromStdString(
        UrlConfigurator::GetInstance()->GetUrl(UrlConfigurator::client_homepage_xp));
}

// A session as a login leaves it.
void LogIn(const std::string& token, const std::string& name, bool first, int role)
{
    // The session is kept in two places, the UserManager and the login record. Both are written
    // with the same values, so an expectation does not depend on which of them the page reads. The
    // role goes to the UserManager alone.
    LoginResponse reply;
    reply.data.token = token;
    reply.data.userName = name;
    reply.data.isFirst = first;
    UserManager::GetInstance()->SetUserInfo(reply);
    UserManager::GetInstance()->SetRole(role);
    LoginUserRecord* record = GetLoginUserRecord();
    record->token = token;
    record->userName = name;
    record->isFirst = first;
}

// The session outlives a test, so it is emptied on both sides: before, so that a test starts
// logged out whatever ran earlier, and after, so that a token set here does not leak into another
// fixture.
class HomePageBridge : public test::WindowTest {
protected:
    void SetUp() override
    {
        test::WindowTest::SetUp();
        LogIn("", "", false, 0);
    }
    void TearDown() override
    {
        LogIn("", "", false, 0);
        test::WindowTest::TearDown();
    }
};

// The comparison is by position, so the table has to be a sequence that keeps its order of entry:
// 100 stands first and 26 comes after 31, which a map sorted by type would not give. A missing,
// extra or doubled entry fails as well.
TEST_F(HomePageBridge, TableHasTheEntriesInOrder)
{
    RecordingHomePage page;
    std::vector<int> types;
    for (const auto& entry : page.GetRequestTable())
        types.push_back(entry.first);
    const std::vector<int> expected{100, 0,  5,  2,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                    19,  20, 21, 22, 23, 24, 29, 30, 31, 26, 32, 33, 34, 35};
    EXPECT_EQ(types, expected);
}

TEST_F(HomePageBridge, RequestsRaiseTheirSignals)
{
    // signals_raised holds each signal as text with its arguments, so a case checks the value
    // handed on as well as the signal. A case that leaves out forms_run expects no modal form.
    struct Case {
        const char* request;
        QStringList signals_raised;
        QStringList forms_run = {};  // modal forms the request ran
    };
    // clang-format off
    const Case cases[] = {
        {R"({"requesttype":10,"data":{"msgbox":true}})", {"Signout(true)"}},
        {R"({"requesttype":10})", {"Signout(false)"}},
        {R"({"requesttype":11})", {"DeviceSetting()"}},
        {R"({"requesttype":14})", {"reSignIn(0)"}},
        {R"({"requesttype":16})", {"SigFeedback()"}},
        {R"({"requesttype":24})", {"SigAbout()"}},
        {R"({"requesttype":26})", {"SigReqDownloadInfo()"}},
        {R"({"requesttype":29})", {"SigShowDownloadList(true)"}},
        {R"({"requesttype":30})", {"SigShowDownloadList(false)"}},
        {R"({"requesttype":31,"data":{"url":"http://h/a.pdf","coursewareName":"课件一"}})",
         {"SigStartNewDownloadTask(http://h/a.pdf, 课件一)"}},
        {R"({"requesttype":34,"data":{"url":"http://h/p.png"}})", {"SigProfilePhotoUrl(http://h/p.png)"}},
        {R"({"requesttype":35,"data":{"id":"cw-1"}})", {"SigPreloadCourseware(cw-1)"}},
        {R"({"requesttype":2,"data":{"courseUuid":"c-9","value":{"courseUuid":"c-9"}}})",
         {"SigEnterClassroom(c-9)"}},
        {R"({"requesttype":19,"courseUuid":"c","teacherName":"t"})", {}, {"velqo::StudentFeedbackWidget"}},
        {R"({"requesttype":22,"courseUuid":"c"})", {}, {"velqo::TeacherFeedbackWidget"}},
        // Types without an entry, entries without effect, and no JSON.
        {R"({"requesttype":7})", {}},
        {R"({"requesttype":8,"data":{"courseid":"c1"}})", {}},
        {R"({"requesttype":1})", {}},
        {R"({"requesttype":25})", {}},
        {R"({"requesttype":28})", {}},
        {R"({"requesttype":99})", {}},
        {R"({"requesttype":17,"id":"i","password":"p"})", {}},
        {R"({"requesttype":18})", {}},
        {R"({"requesttype":23})", {}},
        {"not json", {}},
        {"", {}},
    };
    // clang-format on
    RecordingHomePage page;
    // One page and one list serve the whole table; the list fills as signals fire and is cleared
    // before each case.
    QStringList* raised = test::RecordSignals(&page);
    QStringList forms;
    // Requests 19 and 22 run a modal form, which would hold Invoke in its own event loop until
    // somebody closed it. The answerer notes the class name and ends the form with 0. The name
    // comes from the meta-object, so it includes the namespace.
    test::ScopedModalAnswerer answerer([&forms](QObject* dialog) {
        forms << dialog->metaObject()->className();
        return 0;
    });
    for (const Case& c : cases) {
        raised->clear();
        forms.clear();
        // A null and an empty QString compare equal, so this asks for no answer text, whether the
        // request was handled, unknown or unreadable.
        EXPECT_EQ(page.Invoke(QString::fromUtf8(c.request)), QString()) << c.request;
        EXPECT_EQ(*raised, c.signals_raised) << c.request;
        EXPECT_EQ(forms, c.forms_run) << c.request;
        // Calls and loads are not cleared between cases, so they have to stay empty over the whole
        // table. If several cases fail here, the first one reported is the cause.
        EXPECT_TRUE(page.calls.empty()) << c.request;
        EXPECT_TRUE(page.loads.isEmpty()) << c.request;
    }
}

TEST_F(HomePageBridge, LearningTestOpensOneModalWindow)
{
    RecordingHomePage page;
    // Looks through the top-level windows of the application, because the page gives no access to
    // the one it opened. Hidden windows are left out, so a closed one that still exists does not
    // count.
    auto learn_test_windows = [] {
        QList<LearnTestWidget*> found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<LearnTestWidget*>(widget); window && window->isVisible())
                found.append(window);
        return found;
    };
    // Invoke has to come back while the window is still open: modal here means that other windows
    // are blocked, not that the caller waits.
    EXPECT_EQ(page.Invoke(QStringLiteral(R"({"requesttype":9,"data":{"url":"about:blank"}})")), QString());
    page.Invoke(QStringLiteral(R"({"requesttype":9,"data":{"url":"about:blank"}})"));
    const QList<LearnTestWidget*> windows = learn_test_windows();
    // The second request must not add a window. This is an assertion because first() below needs a
    // list that is not empty.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first()->windowModality(), Qt::ApplicationModal);
}

// The course id stands twice in the request, beside "value" and inside it, but the subject stands
// inside alone. Finding the subject in the session shows that the nested object was stored, not
// just the id.
TEST_F(HomePageBridge, EnteringAClassroomStoresTheCourse)
{
    RecordingHomePage page;
    const QString request =
        R"({"requesttype":2,"data":{"courseUuid":"c-42","value":{"courseUuid":"c-42","subject":"数学"}}})";
    page.Invoke(request);
    ClassRoomModuleInfo classroom;
    UserManager::GetInstance()->GetClassRoomModuleInfo(classroom);
    EXPECT_EQ(classroom.course_.courseUuid, "c-42");
    EXPECT_EQ(classroom.course_.subject, "数学");
}

TEST_F(HomePageBridge, UserInfoGoesToTheCallbackAndIsTheAnswer)
{
    // Every value differs from the logged-out state of SetUp, so an answer built from defaults
    // fails on each field.
    LogIn("tok-1", "张老师", true, 1);
    // A requesttype that is no number counts as 0, like a missing one.
    for (const char* request :
         {R"({"requesttype":0,"jscallback":"cb"})", R"({"requesttype":5,"jscallback":"cb"})",
          R"({"requesttype":"2","jscallback":"cb"})", R"({"jscallback":"cb"})",
          R"({"requesttype":2.5,"jscallback":"cb"})"}) {
        // A fresh page for each request keeps the count of calls at one. The request with 2.5 is
        // the delicate one: cut down to 2 it would enter a classroom, but it has no whole number
        // and so falls back to 0.
        RecordingHomePage page;
        QStringList* raised = test::RecordSignals(&page);
        const QString answer = page.Invoke(QString::fromUtf8(request));
        const QJsonObject info = Json(answer);
        EXPECT_EQ(info.value("token").toString(), "tok-1") << request;
        // A missing role reads as -1, so it cannot be taken for a real role.
        EXPECT_EQ(info.value("role").toInt(-1), 1) << request;
        EXPECT_EQ(info.value("username").toString(), QStringLiteral("张老师")) << request;
        // The flag has to be a JSON boolean; the text "true" would not pass.
        EXPECT_TRUE(info.value("isFirst").isBool() && info.value("isFirst").toBool()) << request;
        // Exactly these four keys: a field added to the answer has to be added here too.
        EXPECT_EQ(info.size(), 4) << request;
        ASSERT_EQ(page.calls.size(), 1u) << request;
        EXPECT_EQ(page.calls[0].function, "cb");
        // The callback gets the very text that Invoke returns, so a page may use either way and
        // sees the same session.
        EXPECT_EQ(page.calls[0].args, answer);
        EXPECT_TRUE(raised->isEmpty()) << request;
    }
}

TEST_F(HomePageBridge, HomeAddressCarriesTheSession)
{
    // With an empty configured address the comparisons below would still hold while saying nothing
    // about the home address, so the test stops here.
    ASSERT_FALSE(ConfiguredHome().isEmpty());
    {
        // Before any login: "token=" with nothing after it.
        RecordingHomePage page;
        const QString answer = page.Invoke(R"({"requesttype":100,"jscallback":"onHomeUrl"})");
        EXPECT_EQ(answer, ConfiguredHome() + "token=&isFirst=false&device=pc");
        ASSERT_EQ(page.calls.size(), 1u);
        EXPECT_EQ(page.calls[0].function, "onHomeUrl");
        EXPECT_EQ(page.calls[0].args, answer);
    }
    // A space and an ampersand would both change under URL encoding, so this token shows whether
    // the address is put together from the raw text.
    LogIn("a b&c", "t", true, 0);
    RecordingHomePage page;
    // Nothing is encoded; without a callback the page function has no name.
    const QString answer = page.Invoke(R"({"requesttype":100})");
    EXPECT_EQ(answer, ConfiguredHome() + "token=a b&c&isFirst=true&device=pc");
    ASSERT_EQ(page.calls.size(), 1u);
    EXPECT_EQ(page.calls[0].function, QString());
    // GetHomeUrl and request 100 have to agree, so code that loads the address directly reaches
    // the same place as the page does.
    EXPECT_EQ(page.GetHomeUrl(), answer);
    // Request 32 hands the same address to "refreshCallback".
    page.calls.clear();
    // Unlike request 100, this one returns nothing; the address goes out through the page function
    // alone.
    EXPECT_EQ(page.Invoke(R"({"requesttype":32})"), QString());
    ASSERT_EQ(page.calls.size(), 1u);
    EXPECT_EQ(page.calls[0].function, "refreshCallback");
    // Here the address is wrapped in an object under "link", while request 100 passes it as bare
    // text.
    EXPECT_EQ(page.calls[0].Json(), QJsonObject({{"link", answer}}));
}

// The window's own calls into the page, made without any request. They are recorded in order, so
// the indexes below follow the order of the calls here.
TEST_F(HomePageBridge, PageFunctionsOfTheWindow)
{
    RecordingHomePage page;
    // The same page function as for request 32, but with the plain text 888 in place of a link
    // object, so the page has to tell the two apart by the argument.
    page.refreshHomePage();
    // The first number is the running downloads, the second the rows in the list. "show" follows
    // the first and "have" the second: 0 of 2 gives show false and have true, 3 of 3 gives both
    // true, 0 of 0 gives both false.
    page.OnDownloadTaskCount(0, 2);
    page.OnDownloadTaskCount(3, 3);
    page.OnDownloadTaskCount(0, 0);
    // The page hears the state alone; the file name is dropped, as the check of the whole object
    // shows.
    page.OnUploadCoursewareState(3, "big.pdf");
    EXPECT_TRUE(page.NotifyNavSelected());
    EXPECT_TRUE(page.NotifyTipNull());
    EXPECT_TRUE(page.NotifyHelp());
    // Stops the test before the indexes below could run past the end.
    ASSERT_EQ(page.calls.size(), 8u);
    EXPECT_EQ(page.calls[0].function, "refreshCallback");
    EXPECT_EQ(page.calls[0].args, "888");
    EXPECT_EQ(page.calls[1].function, "downloadNum");
    EXPECT_EQ(page.calls[1].Json(), QJsonObject({{"num", 0}, {"show", false}, {"have", true}}));
    EXPECT_EQ(page.calls[2].Json(), QJsonObject({{"num", 3}, {"show", true}, {"have", true}}));
    EXPECT_EQ(page.calls[3].Json(), QJsonObject({{"num", 0}, {"show", false}, {"have", false}}));
    EXPECT_EQ(page.calls[4].function, "uploadCallback");
    EXPECT_EQ(page.calls[4].Json(), QJsonObject({{"state", 3}}));
    EXPECT_EQ(page.calls[5].function, "navSelected");
    EXPECT_EQ(page.calls[6].function, "tipNull");
    EXPECT_EQ(page.calls[7].function, "help");
    for (size_t k = 5; k < 8; ++k)
        EXPECT_EQ(page.calls[k].args, QString());
}

// The result is cut, not rounded: 2 of 3 is 66.67 and gives 66. A total of zero or less gives 0,
// so nothing is divided by it, and the result stays within 0 to 100: -5 of 10 gives 0 and 50 of 10
// gives 100.
TEST_F(HomePageBridge, UploadPercentIsTruncatedFromSinglePrecision)
{
    struct Case {
        // Single-precision values near 100 MiB lie 8 apart, so 104857599 becomes 104857600 and the
        // quotient is 1. 16777215 is still held exactly and stays at 99. The pair 7 and 700 guards
        // the product: 0.01 in single precision is slightly too small, and multiplied by 100 in
        // double precision it would be cut to 0 instead of 1.
        qint64 sent;
        qint64 total;
        int percent;
    };
    // Past 2^24 bytes single precision rounds: one byte short of 100 MiB
    // is already 100.
    const Case cases[] = {{1, 3, 33},
                          {2, 3, 66},
                          {0, 0, 0},
                          {5, 0, 0},
                          {3, 3, 100},
                          {1, -1, 0},
                          {0, 100, 0},
                          {99, 100, 99},
                          {7, 700, 1},
                          {-5, 10, 0},
                          {50, 10, 100},
                          {104857599, 104857600, 100},
                          {16777215, 16777216, 99}};
    for (const Case& c : cases)
        EXPECT_EQ(HomePageWebWidget::UploadPercent(c.sent, c.total), c.percent) << c.sent << "/" << c.total;

    // The folder is left out and the file name keeps its space, so the page learns nothing of
    // where the file lies.
    RecordingHomePage page;
    page.OnUploadProgress("/tmp/课件/a b.pdf", 1, 3);
    ASSERT_EQ(page.calls.size(), 1u);
    EXPECT_EQ(page.calls[0].function, "uploadPercent");
    EXPECT_EQ(page.calls[0].Json(), QJsonObject({{"percent", 33}, {"fileName", "a b.pdf"}}));
}

TEST_F(HomePageBridge, UploadLimitsAreExact)
{
    // Both limits are strict: 30 MiB is 31457280 bytes and passes without a question, one byte
    // more asks. 100 MiB is 104857600 bytes and still asks the slow question; one byte more is
    // refused.
    struct Case {
        qint64 size;
        QMessageBox::StandardButton answer;
        const char* box;  // the box shown, if any
        bool uploads;
    };
    // The texts are compared whole, so a change of wording in the widget has to be made here as
    // well.
    const QString big = QStringLiteral("您的课件大于100M");
    const QString slow = QStringLiteral("您的课件大于30M，上传速度较慢，请转换为PDF后再上传，是否继续上传？");
    const Case cases[] = {
        {0, QMessageBox::Yes, nullptr, true},
        {31457280, QMessageBox::Yes, nullptr, true},
        {31457281, QMessageBox::Yes, "slow", true},
        {31457281, QMessageBox::No, "slow", false},
        // Closing the question is no "No": the upload goes on.
        {31457281, QMessageBox::NoButton, "slow", true},
        {104857600, QMessageBox::Yes, "slow", true},
        {104857601, QMessageBox::Yes, "big", false},
    };
    RecordingHomePage page;
    for (const Case& c : cases) {
        // The size of a real file on disk decides the case. The three cases of 31457281 bytes
        // share one file name, which is why the file is removed at the end of each round.
        const QString file = test::FileOfSize(QStringLiteral("课件 %1.pdf").arg(c.size), c.size);
        // Lives for one round, so each case has its own dialog count, box texts and answer.
        test::UploadAnswers answers(file, c.answer);
        page.uploads.clear();
        EXPECT_EQ(page.Invoke(R"({"requesttype":12})"), QString());
        EXPECT_EQ(answers.Dialogs(), 1);
        QStringList boxes;
        // Turns the short word of the table into the full text. A case without a word expects no
        // box, so the list stays empty.
        if (c.box)
            boxes << (QLatin1String(c.box) == QLatin1String("big") ? big : slow);
        EXPECT_EQ(answers.BoxTexts(), boxes) << c.size << " " << c.answer;
        // The refusal above 100 MiB does not depend on the button: its case answers Yes and still
        // uploads nothing.
        EXPECT_EQ(page.uploads, c.uploads ? QStringList{file} : QStringList()) << c.size << " " << c.answer;
        EXPECT_TRUE(page.calls.empty());
        QFile::remove(file);
    }
    // A cancelled dialog reaches the upload with no path, which the facade
    // refuses.
    test::UploadAnswers cancel(QString(), QMessageBox::Yes);
    page.uploads.clear();
    page.Invoke(R"({"requesttype":12})");
    EXPECT_EQ(cancel.Dialogs(), 1);
    EXPECT_TRUE(cancel.BoxTexts().isEmpty());
    // A list with one empty path is not an empty list: the upload was called once, with nothing to
    // send.
    EXPECT_EQ(page.uploads, QStringList{QString()});
}

TEST_F(HomePageBridge, LoadEvents)
{
    // Shown on another local page than the disconnected one.
    RecordingHomePage page(QUrl::fromLocalFile(DirectoryManagerImpl().GetApplicationDirPath() +
                                               "/html/chromium/loading/loading.html")
                               .toString());
    QStringList* raised = test::RecordSignals(&page);
    // A load that failed must not refresh the main window; that signal belongs to a successful
    // load.
    page.loadFinished(false);
    EXPECT_TRUE(raised->isEmpty());
    page.loadFinished(true);
    EXPECT_EQ(*raised, QStringList{"sigMainWindowRefresh()"});
    for (int code : {-2, -6, -300, 0, 404})
        page.loadError(code);
    page.Invoke(R"({"requesttype":33})");
    // Five error codes and request 33 make six loads. Negative, zero and positive codes are
    // treated alike, and none of them is skipped.
    ASSERT_EQ(page.loads.size(), 6);
    for (const QString& address : page.loads)
        EXPECT_EQ(address, test::QuietPageAddress());
    // The page has to be a local file, since it is shown when the network may be gone.
    EXPECT_TRUE(QUrl(page.loads.first()).isLocalFile());
    EXPECT_TRUE(page.loads.first().endsWith("/html/disconnected/disconnected.html"));
}

// Counts loads and load errors of a real view.
class CountingHomePage : public HomePageWebWidget {
public:
    using HomePageWebWidget::HomePageWebWidget;
    // Notes the address before passing it on, so loads that the base class starts itself through
    // this virtual method are counted too. A load made in the base constructor would not arrive
    // here, because the override is not active yet.
    void load(const QString& url) override
    {
        loads.append(url);
        HomePageWebWidget::load(url);
    }
    void loadError(int code) override
    {
        // Counted and then passed on, so the real reaction to the error still takes place.
        ++errors;
        HomePageWebWidget::loadError(code);
    }
    QStringList loads;
    int errors = 0;
};

TEST_F(HomePageBridge, DisconnectedPageThatFailsIsNotReloaded)
{
    // A real view is needed here because the errors have to come from the browser; a recording
    // page would not produce the second one.
    CountingHomePage page(nullptr, test::QuietPageAddress());
    page.show();
    const QString missing = QUrl::fromLocalFile(QDir::tempPath() + "/no such page.html").toString();
    page.SetDisconnectedPageAddress(missing);
    // A failing home page shows the disconnected page; that one fails too.
    page.load(QUrl::fromLocalFile(QDir::tempPath() + "/no home.html").toString());
    // One error for the missing home page and one for the missing disconnected page. The count in
    // the message tells which of them did not arrive.
    ASSERT_TRUE(WaitUntil([&] { return page.errors >= 2; }, 30000)) << page.errors;
    // The test asked for one load; the second is the widget's own, made in answer to the first
    // error.
    EXPECT_EQ(page.loads.size(), 2);
    EXPECT_EQ(page.loads.last(), missing);
    // Nothing more happens.
    WaitUntil([&] { return page.errors > 2; }, 500);
    // A reload after the second error would fail again and so on without end; the half second
    // above gives such a loop time to show itself as a third error.
    EXPECT_EQ(page.errors, 2);
    EXPECT_EQ(page.loads.size(), 2);
}

// Notes the addresses the desktop was asked to open.
class DesktopOpener : public QObject {
    Q_OBJECT
public:
    // Takes over the schemes that must be refused as well as the web ones, so an address opened by
    // mistake is noted here and does not start a program on the machine running the test.
    DesktopOpener()
    {
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "Open");
    }
    // The handlers belong to the whole process, so they are taken back before this object goes;
    // the list has to name the same schemes as the constructor.
    ~DesktopOpener() override
    {
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QStringList opened;

public slots:
    // Called by name through the meta-object, so it has to stay a slot with this spelling and a
    // QUrl argument. That is also why the moc file is included at the end.
    void Open(const QUrl& url) { opened.append(url.toString()); }
};

TEST_F(HomePageBridge, OpensOnlyWebAddresses)
{
    DesktopOpener desktop;
    RecordingHomePage page;
    for (const char* url :
         {"https://example.com/help?a=1", "http://127.0.0.1:9/x", "file:///etc/passwd", "javascript:alert(1)",
          "ftp://example.com/f", "mailto:a@b.c", "", "example.com", "http://"}) {
        // Built as an object and not as text, so each address is quoted correctly. The address
        // stands beside the type, not under "data".
        QJsonObject request{{"requesttype", 13}, {"url", QString::fromUtf8(url)}};
        EXPECT_EQ(page.Invoke(QString::fromUtf8(QJsonDocument(request).toJson())), QString()) << url;
    }
    EXPECT_EQ(desktop.opened, QStringList({"https://example.com/help?a=1", "http://127.0.0.1:9/x"}));
}

TEST_F(HomePageBridge, PagesThatMayNotUseTheBridgeGetNothing)
{
    // A real token is set, so a leak would have something to show in an answer or a call.
    LogIn("secret", "t", false, 0);
    test::HttpStub stub;
    stub.On("/foreign", test::Page("<html><body>foreign</body></html>", "text/html"));
    DesktopOpener desktop;
    // A file dialog opened by mistake would block the test; here it is cancelled and counted.
    test::UploadAnswers answers(QString(), QMessageBox::Yes);
    // These requests do have effects on the pages of the tests above. The difference is the
    // address of the page, which comes from a web server other than the configured home.
    RecordingHomePage page(stub.Url("/foreign"));
    QStringList* raised = test::RecordSignals(&page);
    for (const char* request :
         {R"({"requesttype":0,"jscallback":"cb"})", R"({"requesttype":100,"jscallback":"cb"})",
          R"({"requesttype":32})", R"({"requesttype":10,"data":{"msgbox":true}})", R"({"requesttype":12})",
          R"({"requesttype":13,"url":"https://example.com"})", R"({"requesttype":33})"})
        EXPECT_EQ(page.Invoke(QString::fromUtf8(request)), QString()) << request;
    // The records gather over all the requests, so one check at the end covers each of them.
    EXPECT_TRUE(page.calls.empty());
    EXPECT_TRUE(raised->isEmpty());
    EXPECT_TRUE(page.uploads.isEmpty());
    EXPECT_TRUE(page.loads.isEmpty());
    EXPECT_EQ(answers.Dialogs(), 0);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

}  // namespace
}  // namespace velqo

#include "home_page_web_widget_test.moc"
