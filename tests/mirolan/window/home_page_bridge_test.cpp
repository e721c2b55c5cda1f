// Real pages calling the client through the page bridge: a local page that
// asks for the user and reports it back, and devserver's home page and
// courseware page driven as a user would (enter, upload, sign out, open),
// also as the multi-member window's course picker.
#include "mirolan/window/course_web_widget.h"
#include "mirolan/window/course_widget.h"
#include "mirolan/window/home_page_web_widget.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/classroom/widgets/tool_bar_widget.h"
#include "mirolan/legacy/classroom_to_multi_widget.h"
#include "mirolan/backend/courseware_upload_manager.h"
#include "mirolan/session/login_user_record.h"
#include "mirolan/session/user_manager.h"
#include "mirolan/support/student_feedback_widget.h"
#include "mirolan/support/teacher_feedback_widget.h"

#include "libpagehost/allowed_pages.h"
#include "libpagehost/qcef_web_view.h"
#include "platform/rtcsdk/device_catalog.h"

#include "tools/devserver/seed_data.h"

#include "tests/mirolan/window/home_page_support.h"
#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace velqo {
namespace {

using test::WaitUntil;

// The page's own script result, waited for.
QVariant RunScript(HomePageWebWidget& page, const QString& script)
{
    // The script runs in the page and answers later through the event loop. Result and flag are
    // shared pointers captured by value, so an answer that arrives after the wait has timed out
    // still writes to living memory and not to locals of a finished call.
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    page.view()->browserWidget()->page()->runJavaScript(script, [result, done](const QVariant& value) {
        *result = value;
        *done = true;
    });
    // A timeout is recorded as a failure, but the call still returns, with an invalid QVariant
    // that reads as false or as empty text.
    EXPECT_TRUE(WaitUntil([done] { return *done; }, 30000)) << script.toStdString();
    return *result;
}

// Asks the page again and again until the condition holds, so it can start before the page has
// built the elements in question. The answer goes through QVariant::toBool, which is why callers
// write a comparison or put "!!" before an element.
bool WaitForScript(HomePageWebWidget& page, const QString& condition)
{
    return WaitUntil([&] { return RunScript(page, condition).toBool(); }, 30000);
}

using HomePageOverBridge = test::WindowTest;

// One signal proves the whole round trip: the script sends request 0 naming "gotUser" as its
// callback, the client answers by raising that event, and the script sends the answer back in
// request 34 as a photo address starting with "user:". SigProfilePhotoUrl then carries that text
// to the test.
TEST_F(HomePageOverBridge, LocalPageAsksForTheUserAndAnswersBack)
{
    // Role, token and name are set before the page exists, because its script asks for the user as
    // soon as it loads.
    UserManager::GetInstance()->SetRole(0);
    GetLoginUserRecord()->token = "bridge-token";
    GetLoginUserRecord()->userName = "王老师";
    const QString folder = QDir::tempPath() + "/pages";
    QDir().mkpath(folder);
    AllowedPages::AllowFolder(folder);
    QFile file(folder + "/ask.html");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<!doctype html><html><body><script>
      var bridge = window.clientBridge;
      bridge.addEventListener('gotUser', function (data) {
        bridge.invokeMethod('callClientFun',
                            JSON.stringify({ requesttype: 34, data: { url: 'user:' + data.args } }));
      });
      bridge.invokeMethod('callClientFun', JSON.stringify({ requesttype: 0, jscallback: 'gotUser' }));
    </script></body></html>)");
    // Closing flushes the script to disk before the page reads it.
    file.close();

    HomePageWebWidget page(nullptr, QUrl::fromLocalFile(file.fileName()).toString());
    // Connected before the first wait runs the event loop, since the page reports without any
    // click and an earlier signal would be missed.
    QSignalSpy reported(&page, &HomePageWebWidget::SigProfilePhotoUrl);
    page.resize(400, 300);
    page.show();
    ASSERT_TRUE(WaitUntil([&] { return reported.count() > 0; }, 30000));
    const QString text = reported.first().first().toString();
    ASSERT_TRUE(text.startsWith("user:")) << text.toStdString();
    // Skips the five characters of "user:", which leaves the JSON text of the user object.
    const QJsonObject user = QJsonDocument::fromJson(text.mid(5).toUtf8()).object();
    EXPECT_EQ(user.value("token").toString(), "bridge-token");
    EXPECT_EQ(user.value("username").toString(), QStringLiteral("王老师"));
    // The default of -1 tells a missing or non-numeric role apart from the expected 0.
    EXPECT_EQ(user.value("role").toInt(-1), 0);
    // The record outlives this page, so the user is taken out again before other tests run.
    GetLoginUserRecord()->token.clear();
    GetLoginUserRecord()->userName.clear();
}

// The teacher logged in at devserver, as the login window leaves it.
class DevServerHomePage : public test::WindowTest {
protected:
    // The spy is checked straight after ReqLogin with no wait, so the login has to answer before
    // the call returns. The token is then copied from UserManager to the login record, and a fatal
    // failure here keeps the test body from running.
    void SetUp() override
    {
        test::WindowTest::SetUp();
        BackendServer* facade = BackendServer::GetInstance();
        QSignalSpy login(facade, &BackendServer::SigReqLoginRet);
        facade->ReqLogin(SeedData::AccountOf(0).account, SeedData::AccountOf(0).password, false);
        ASSERT_EQ(login.count(), 1);
        GetLoginUserRecord()->token = UserManager::GetInstance()->GetToken();
        ASSERT_FALSE(GetLoginUserRecord()->token.empty());
    }
    // An upload may outlast the page that began it, so the manager has to be idle before the base
    // class tears down. The check is not fatal, and the clean-up goes on even when the wait times
    // out.
    void TearDown() override
    {
        EXPECT_TRUE(WaitUntil([] { return !CoursewareUploadManager::GetInstance()->IsRunning(); }, 30000));
        GetLoginUserRecord()->token.clear();
        test::WindowTest::TearDown();
    }
};

// The steps build on each other in one page: the listed courses give the button to enter, the
// upload adds a row to the same page, and signing out comes last.
TEST_F(DevServerHomePage, EnterUploadAndSignOut)
{
    HomePageWebWidget page(nullptr, QString());
    page.load(page.GetHomeUrl());
    page.resize(1000, 560);
    page.show();
    // Both signals are caused by clicks further down, so connecting after load() misses nothing.
    QSignalSpy entered(&page, &HomePageWebWidget::SigEnterClassroom);
    QSignalSpy signout(&page, &HomePageWebWidget::Signout);

    // The page learnt the user through the bridge and listed the courses.
    ASSERT_TRUE(WaitForScript(page, "document.querySelectorAll('button.enter').length > 0"));
    EXPECT_TRUE(RunScript(page, "document.getElementById('hello').textContent")
                    .toString()
                    .contains(QString::fromStdString(GetLoginUserRecord()->userName)));

    RunScript(page, "document.querySelector('button.enter').click()");
    ASSERT_TRUE(WaitUntil([&] { return entered.count() > 0; }, 30000));
    // The first call picks the first emission, the second its first argument.
    const QString course = entered.first().first().toString();
    EXPECT_FALSE(course.isEmpty());
    // The signal carries just the course id; UserManager must by then hold the details of the same
    // course, which is what the classroom would be opened with.
    ClassRoomModuleInfo classroom;
    UserManager::GetInstance()->GetClassRoomModuleInfo(classroom);
    EXPECT_EQ(QString::fromStdString(classroom.course_.courseUuid), course);

    // Uploading a courseware: the client's reports reach the page.
    const QString pdf = QDir::tempPath() + "/讲义 一.pdf";
    // The name has a space and Chinese characters, so it also tests how names survive the file
    // dialog, the upload and the page's list.
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n% a courseware of the test\n%%EOF\n");
    file.close();
    {
        // Must stay alive until the page shows the upload as finished, because message boxes may
        // come after the file dialog. The inner block ends it, and with it the hook, before the
        // next steps.
        test::UploadAnswers answers(pdf, QMessageBox::Yes);
        RunScript(page, "document.getElementById('upload').click()");
        ASSERT_TRUE(WaitForScript(page, "document.getElementById('status').textContent === '上传成功'"))
            << RunScript(page, "document.getElementById('status').textContent").toString().toStdString();
        // Counts file dialogs alone; message boxes are kept apart.
        EXPECT_EQ(answers.Dialogs(), 1);
    }
    // The row is sought by the name without ".pdf", so it matches whether or not the page shows
    // the suffix. A NodeList has no some() of its own, hence the call through Array.prototype.
    EXPECT_TRUE(WaitForScript(page,
                              "Array.prototype.some.call(document.querySelectorAll('tr.courseware'),"
                              " function (row) { return row.textContent.indexOf('讲义 一') >= 0; })"));

    RunScript(page, "document.getElementById('signout').click()");
    ASSERT_TRUE(WaitUntil([&] { return signout.count() > 0; }, 30000));
    EXPECT_TRUE(signout.first().first().toBool());
}

// Runs the same steps for role 0 and role 1: log in, find the ended lesson's button, click it, and
// catch the form that opens. The role decides which form is right, and the form's course id must
// be that of the clicked lesson.
TEST_F(DevServerHomePage, ALessonThatIsOverIsRatedOrCommentedAndFeedbackIsOffered)
{
    struct Row {
        int role;
        // Compared with QMetaObject::className(), which includes the namespace.
        const char* form;
    };
    for (const Row& row : {Row{0, "velqo::TeacherFeedbackWidget"}, Row{1, "velqo::StudentFeedbackWidget"}}) {
        SCOPED_TRACE(row.role);
        // Takes the first seeded account of the role and stops there; its login replaces the one
        // made in SetUp.
        for (const SeedAccount& account : SeedData::Accounts()) {
            if (account.role != row.role)
                continue;
            BackendServer* facade = BackendServer::GetInstance();
            UserManager::GetInstance()->SetRole(row.role);
            QSignalSpy login(facade, &BackendServer::SigReqLoginRet);
            facade->ReqLogin(account.account, account.password, false);
            ASSERT_EQ(login.count(), 1);
            GetLoginUserRecord()->token = UserManager::GetInstance()->GetToken();
            break;
        }
        HomePageWebWidget page(nullptr, QString());
        page.load(page.GetHomeUrl());
        page.resize(1000, 560);
        page.show();
        QSignalSpy feedback(&page, &HomePageWebWidget::SigFeedback);
        QStringList forms;
        QString course;
        // Stands in for the user at modal dialogs: it notes the class name and course while the
        // dialog exists, then answers 0, the value of QDialog::Rejected. It writes to the two
        // locals by reference, so they are declared before it and outlive it.
        test::ScopedModalAnswerer answerer([&](QObject* dialog) {
            forms << dialog->metaObject()->className();
            if (auto* rating = qobject_cast<StudentFeedbackWidget*>(dialog))
                course = rating->GetCourseId();
            if (auto* comment = qobject_cast<TeacherFeedbackWidget*>(dialog))
                course = comment->GetCourseId();
            return 0;
        });

        // Only lessons that are over offer it: the seeded one that has ended,
        // not the one still to come.
        ASSERT_TRUE(WaitForScript(page, "document.querySelectorAll('button.enter').length > 0"));
        // Gives the course ids of the buttons as one comma-separated text, or an empty one when
        // there are none; the two checks below search in it.
        const QString offered = RunScript(page,
                                          "Array.from(document.querySelectorAll('button.after'))"
                                          ".map(function (b) { return b.dataset.course; }).join()")
                                    .toString();
        EXPECT_TRUE(offered.contains(SeedData::kEndedCourse)) << offered.toStdString();
        EXPECT_FALSE(offered.contains(SeedData::kUpcomingCourse)) << offered.toStdString();
        RunScript(page, QStringLiteral("document.querySelector('button.after[data-course=\"%1\"]').click()")
                            .arg(SeedData::kEndedCourse));
        // The click reaches the client through the bridge, so the form can open after RunScript
        // has returned.
        ASSERT_TRUE(WaitUntil([&] { return !forms.isEmpty(); }, 30000));
        // Comparing whole lists also fails when a second dialog has opened.
        EXPECT_EQ(forms, QStringList{row.form});
        EXPECT_EQ(course, SeedData::kEndedCourse);

        RunScript(page, "document.getElementById('feedback').click()");
        EXPECT_TRUE(WaitUntil([&] { return feedback.count() == 1; }, 30000));
    }
}

// Follows the address through both changes: the refused load ends at the local disconnected page,
// and its retry button must lead back to the home address, not to the one that failed.
TEST_F(DevServerHomePage, FailedLoadShowsTheDisconnectedPageWhichGoesBack)
{
    HomePageWebWidget page(nullptr, QString());
    page.resize(800, 500);
    page.show();
    // Nothing listens on port 1.
    page.load("http://127.0.0.1:1/home");
    ASSERT_TRUE(WaitUntil([&] { return page.url() == page.DisconnectedPageAddress(); }, 30000))
        << page.url().toStdString();
    // The address can change before the document is built, so the button is waited for separately.
    ASSERT_TRUE(WaitForScript(page, "!!document.getElementById('retry')"));
    RunScript(page, "document.getElementById('retry').click()");
    // The page's line tells whether it had the address and went for it.
    EXPECT_TRUE(WaitUntil([&] { return page.url() == page.GetHomeUrl(); }, 30000))
        << page.url().toStdString() << ", the page says: "
        << RunScript(page, "document.getElementById('text').textContent").toString().toStdString();
}

// Compares two independent sources: the text of the row on the page, and the courseware that the
// backend lists under the id the signal reported.
TEST_F(DevServerHomePage, CoursewarePageReportsTheChosenCourseware)
{
    // Declared before the pop-up built on it, so that it is destroyed after it.
    QWidget lesson;
    lesson.setGeometry(50, 50, 900, 700);
    lesson.show();
    CourseWidget popup(&lesson);
    QSignalSpy chosen(&popup, &CourseWidget::sigCourseId);
    popup.show();
    CourseWebWidget& page = *popup.GetCourseWebWidget();
    ASSERT_TRUE(WaitForScript(page, "document.querySelectorAll('button.open').length > 0"));
    // Read before the click, while the list is certain to be there. The first row and the first
    // open button in document order are taken to belong together.
    const QString first = RunScript(page, "document.querySelector('tr.courseware').textContent").toString();
    RunScript(page, "document.querySelector('button.open').click()");
    ASSERT_TRUE(WaitUntil([&] { return chosen.count() > 0; }, 30000)) << first.toStdString();
    // One of the teacher's coursewares as the backend lists them.
    const QString id = chosen.first().first().toString();
    // Requests the list before the lookup, so that UserManager can be asked for the reported id.
    ASSERT_TRUE(BackendServer::GetInstance()->ReqCoursewareList(false));
    Courseware courseware;
    EXPECT_TRUE(UserManager::GetInstance()->GetCourseware(id.toStdString(), courseware)) << id.toStdString();
    EXPECT_TRUE(first.contains(QString::fromStdString(courseware.coursewareName))) << first.toStdString();
}

// Follows one choice from the picker to the board: the page reports the courseware, the window
// hides the picker, fetches the pictures and shows the first page.
TEST_F(DevServerHomePage, MultiMemberWindowShowsTheCoursewareChosenOnItsPicker)
{
    // Test devices take the place of the machine's own, so the window does not depend on the
    // hardware present.
    rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
    rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
    // Has to come before the window is built, because the window gets its picker while it is being
    // constructed.
    InstallCoursewareListFactory();
    rtcbridge::RtcBridgeSettings settings;
    settings.app_id.clear();
    // Nothing listens on port 1, so the window has no broker behind it; what is tested here is the
    // courseware alone.
    settings.broker_port = 1;
    ClassRoomModuleInfo info;
    info.signallingChannelId_ = "sig-60";
    ClassroomToMultiWidget window(info, nullptr, settings);
    // The window has its picker by now; clearing the factory keeps it from reaching tool bars that
    // other tests build.
    ToolBarWidget::SetCoursewareListFactory(nullptr);
    auto* picker = qobject_cast<CourseWidget*>(window.CoursePicker());
    ASSERT_NE(picker, nullptr);
    // The picker is a top-level window of its own and stays hidden until it is asked for.
    EXPECT_EQ(picker->parentWidget(), nullptr);
    EXPECT_FALSE(picker->isVisible());
    PaintArea* board = window.Board(0);
    // The drawing size before any picture, compared at the end to see that the board has taken
    // one.
    const QSize empty(board->GetDrawWidth(), board->GetDrawHeight());
    // Connected before the choice, so that the answer for the first page cannot slip by.
    QSignalSpy pictures(BackendServer::GetInstance(), &BackendServer::SigReqCoursewareImgRet);
    window.show();
    picker->show();

    CourseWebWidget& page = *picker->GetCourseWebWidget();
    // The seeded courseware's row (uploads of other tests may stand first).
    const QString seeded = QStringLiteral(
        "Array.from(document.querySelectorAll('tr.courseware')).filter("
        "function (row) { return row.textContent.indexOf('示例课件') >= 0; })");
    // The text in "seeded" is a script expression that yields an array, so ".length" and "[0]" can
    // be appended to it. Exactly one match is required, or the click could open another
    // courseware.
    ASSERT_TRUE(WaitForScript(page, seeded + ".length == 1"));
    RunScript(page, seeded + "[0].querySelector('button.open').click()");
    // The checks below rely on this wait, since the pictures arrive after the click.
    ASSERT_TRUE(WaitUntil([&] { return window.PageImageLoaded(); }, 30000));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(window.CurrentCoursewareId(), SeedData::kCourseware);
    Courseware courseware;
    ASSERT_TRUE(UserManager::GetInstance()->GetCourseware(SeedData::kCourseware, courseware));
    // Fatal, because the loop below reads image 0 and the page count of 3 rests on it.
    ASSERT_EQ(courseware.coursewareImages.size(), 3u);
    EXPECT_EQ(window.PageCount(), 3);
    // Pages count from 0, so the first of three has no page before it and two after: up is
    // disabled, and down is enabled because 3 > 1.
    EXPECT_EQ(window.CurrentPage(), 0);
    EXPECT_FALSE(window.PageUpButton()->isEnabled());
    EXPECT_EQ(window.PageDownButton()->isEnabled(), window.PageCount() > 1);
    // The first page's picture was fetched and is on the courseware board.
    bool first_page = false;
    // Looks through all answers, as other pages may be fetched too and in no fixed order. One good
    // answer is enough, and just the file name is compared, since the folder is the client's own:
    // "/x/y/p1.png" counts as "p1.png".
    for (const QList<QVariant>& answer : pictures) {
        const auto reply = answer.first().value<CoursewareImgResponse>();
        first_page |=
            !reply.hasError && QFileInfo(QString::fromStdString(reply.data.coursewarePath)).fileName() ==
                                   QString::fromStdString(courseware.coursewareImages[0].imageName);
    }
    EXPECT_TRUE(first_page);
    EXPECT_NE(QSize(board->GetDrawWidth(), board->GetDrawHeight()), empty);
    // The lesson is left while the window still exists, before its destructor runs.
    window.LeaveClassroom();
}

// Each staff role sees the lessons it belongs to under its own label, and
// "进入教室" hands the lesson to the client.
TEST_F(DevServerHomePage, StaffSeeTheirLessonsUnderTheirOwnLabel)
{
    struct Case {
        int role;
        const char* label;
    };
    const Case cases[] = {
        {2, "监课"},
        {3, "课程顾问(CC)"},
        {4, "班主任(CR)"},
        {5, "技术支持"},
    };
    // Each pass logs in and builds a new page, so no role sees the list or label of the one before
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        test::SetRole(c.role);
        const SeedAccount& account = SeedData::AccountOf(c.role);
        BackendServer* facade = BackendServer::GetInstance();
        QSignalSpy login(facade, &BackendServer::SigReqLoginRet);
        // Staff log in by another call than teachers, one that also takes the name of the role.
        facade->ReqLoginCRM(account.account, account.password, UserManager::GetRoleName(c.role).toStdString(),
                            false);
        ASSERT_EQ(login.count(), 1);
        // An answer arrives for a refused login as well, so the count alone does not prove
        // success.
        ASSERT_FALSE(login.first().first().value<LoginResponse>().hasError);
        GetLoginUserRecord()->token = UserManager::GetInstance()->GetToken();

        HomePageWebWidget page(nullptr, QString());
        page.load(page.GetHomeUrl());
        page.resize(1000, 560);
        page.show();
        QSignalSpy entered(&page, &HomePageWebWidget::SigEnterClassroom);
        // An expression for the lesson's own button, used once with "!!" to wait for it and once
        // with ".click()" to press it.
        const QString button = QStringLiteral("document.querySelector('button.enter[data-course=\"%1\"]')")
                                   .arg(QLatin1String(SeedData::kUpcomingCourse));
        ASSERT_TRUE(WaitForScript(page, "!!" + button))
            << RunScript(page, "document.getElementById('courses').textContent").toString().toStdString();
        EXPECT_EQ(RunScript(page, "document.querySelector('#hello .badge').textContent").toString(),
                  QString::fromUtf8(c.label));
        RunScript(page, button + ".click()");
        ASSERT_TRUE(WaitUntil([&] { return entered.count() > 0; }, 30000));
        EXPECT_EQ(entered.first().first().toString(), QLatin1String(SeedData::kUpcomingCourse));
    }
    // Puts the teacher's role back for the tests that follow.
    test::SetRole(0);
}

}  // namespace
}  // namespace velqo
