// Entering a lesson: the entering dialog on its own, and the main window's
// road from the home page's request through devserver's course lookup and
// enter request to the lesson and back.
#include "mirolan/app/mirolan_application_ex.h"
#include "mirolan/window/classroom_enter_widget.h"
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/main_window.h"
#include "mirolan/window/message_box_title_widget.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/backend/http_connect_callback.h"
#include "mirolan/session/login_user_record.h"
#include "mirolan/session/user_manager.h"

#include "libbedrock/api/course_room_records.h"
#include "libbedrock/modal_hook.h"

#include "tools/devserver/seed_data.h"

#include "tests/mirolan/window/home_page_support.h"
#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace {

using test::WaitUntil;

// Limit in milliseconds for waits on something that should happen, and also the time after which
// AnswerDialogs closes a dialog that nothing else has ended.
constexpr int kWaitMs = 20000;

using ClassroomEnterWidgetTest = test::WindowTest;

// Follows the count of SigRetry through one showing: 1 from the delayed request, 2 from a retry on
// the failure page, 3 from a retry while already loading. Both overloads that report an outcome
// are then used to move the dialog.
TEST_F(ClassroomEnterWidgetTest, AsksOnceAfterTheDelayAndOnEveryRetry)
{
    ClassroomEnterWidget dialog;
    EXPECT_EQ(dialog.size(), QSize(307, 197));
    EXPECT_EQ(dialog.GetTitle()->GetTitleLabel()->text(), QStringLiteral("进入教室"));
    dialog.SetEnterDelay(80);
    dialog.SetCourseId("course-1");
    QSignalSpy retries(&dialog, &ClassroomEnterWidget::SigRetry);
    QElapsedTimer clock;
    // The clock starts before show(), so the measured time covers the whole delay. Started
    // afterwards, it could read less than 80 ms although the dialog had waited correctly.
    clock.start();
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return retries.count() == 1; }, kWaitMs));
    EXPECT_GE(clock.elapsed(), 80);
    EXPECT_EQ(retries.first().first().toString(), "course-1");
    // A condition that is never true turns the wait into a plain pause. At 150 ms it is nearly
    // twice the delay, so a second delayed request would have time to show up.
    WaitUntil([] { return false; }, 150);
    EXPECT_EQ(retries.count(), 1) << "once per showing";

    dialog.OnEnterResult(false);
    EXPECT_EQ(dialog.GetPages()->currentIndex(), ClassroomEnterWidget::kFailurePage);
    dialog.GetRetryButton()->click();
    EXPECT_EQ(dialog.GetPages()->currentIndex(), ClassroomEnterWidget::kLoadingPage);
    // click() needs only an enabled button, not a visible one, so it works although the loading
    // page now covers the retry button. The dialog asks again without a failure in between.
    dialog.GetRetryButton()->click();
    EXPECT_EQ(retries.count(), 3);

    EnterCourseRoomResponse refused;
    refused.hasError = true;
    dialog.OnEnterRet(refused);
    EXPECT_EQ(dialog.GetPages()->currentIndex(), ClassroomEnterWidget::kFailurePage);
    // A default reply has no error set and counts as admission, even straight after a refusal: the
    // dialog ends with kEnteredResult and hides itself.
    dialog.OnEnterRet(EnterCourseRoomResponse());
    EXPECT_EQ(dialog.result(), ClassroomEnterWidget::kEnteredResult);
    EXPECT_FALSE(dialog.isVisible());
}

// A launch link's refused login: the failure page says why, in the
// server's words, where it would otherwise send the user to the network.
TEST_F(ClassroomEnterWidgetTest, TheFailurePageTellsWhyTheLoginWasRefused)
{
    ClassroomEnterWidget dialog;
    // The hint is read before any reason is set, so the check for an empty reason compares with
    // the dialog's own default and not with a text repeated here.
    const QString network_hint = dialog.GetFailureHint()->text();
    dialog.SetFailureReason(QString());
    EXPECT_EQ(dialog.GetFailureHint()->text(), network_hint) << "no reason keeps the hint";
    const QString held_back = QStringLiteral("登录失败：登录过于频繁，请58秒后再试");
    dialog.SetFailureReason(held_back);
    // The failure is reported after the reason was set, which shows that changing to the failure
    // page does not put the default hint back.
    dialog.OnEnterResult(false);
    EXPECT_EQ(dialog.GetPages()->currentIndex(), ClassroomEnterWidget::kFailurePage);
    EXPECT_EQ(dialog.GetFailureHint()->text(), held_back);
    // The right text alone would not prove that the user sees it; the label must also belong to
    // the page now on top.
    EXPECT_TRUE(dialog.GetPages()->currentWidget()->isAncestorOf(dialog.GetFailureHint()));
}

// Runs the dialog modally with what happens during the run.
int RunModally(ClassroomEnterWidget& dialog, const std::function<void()>& during)
{
    // The zero timer cannot fire before exec() runs its event loop, so the step meets a dialog
    // that is already modal. With the dialog as context, the step is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(0, &dialog, during);
    return dialog.exec();
}

TEST_F(ClassroomEnterWidgetTest, ModalRunEndsWithItsResult)
{
    {
        SCOPED_TRACE("success while the failure page shows");
        ClassroomEnterWidget dialog;
        dialog.SetEnterDelay(0);
        EXPECT_EQ(RunModally(dialog,
                             [&] {
                                 // Failure and success arrive in one step. The failure only
                                 // changes the page and leaves exec() running; the success that
                                 // follows ends it.
                                 dialog.OnEnterResult(false);
                                 dialog.OnEnterResult(true);
                             }),
                  ClassroomEnterWidget::kEnteredResult);
    }
    {
        SCOPED_TRACE("closed from the title while loading");
        ClassroomEnterWidget dialog;
        // A delay of a minute keeps the dialog's own request out of this run, so the close button
        // is pressed during loading. Closing gives 0, the value of QDialog::Rejected, which
        // callers can tell from kEnteredResult.
        dialog.SetEnterDelay(60000);
        EXPECT_EQ(RunModally(dialog, [&] { dialog.GetTitle()->GetCloseButton()->click(); }), 0);
    }
}

// Builds both looks side by side: the size is shared, while the button colour, title strip and
// animation differ. No request is involved, as neither dialog is shown.
TEST_F(ClassroomEnterWidgetTest, StudentLookChangesTitleAnimationAndRetryButton)
{
    ClassroomEnterWidget teacher;
    StudentClassroomEnterWidget student;
    EXPECT_EQ(student.size(), QSize(307, 197));
    EXPECT_TRUE(teacher.GetRetryButton()->styleSheet().contains("#5e85c8"));
    EXPECT_TRUE(student.GetRetryButton()->styleSheet().contains("#e94f63"));
    EXPECT_TRUE(student.GetTitle()->GetStrip()->styleSheet().contains("/default/Common/v2/stu/title.png"));
    // This has to stop the test on failure, because the following checks dereference the movie.
    ASSERT_NE(student.GetLoadingLabel()->movie(), nullptr);
    EXPECT_TRUE(
        student.GetLoadingLabel()->movie()->fileName().endsWith("/default/Common/v2/stu/loading.gif"));
    // The suffix includes the folder, so the student's file, which has "stu/" before loading.gif,
    // would not match here.
    EXPECT_TRUE(teacher.GetLoadingLabel()->movie()->fileName().endsWith("/default/Common/v2/loading.gif"));
    EXPECT_TRUE(student.GetLoadingLabel()->movie()->isValid()) << "the installation has the animation";
}

// The main window with a stand-in lesson and a home page that notes the
// page functions it is asked to call.
class EnteringMainWindow : public MainWindow {
public:
    // The list is borrowed and handed on to the presenter, so it must outlive the window. In the
    // fixture it is a member, while the windows are locals of the tests.
    explicit EnteringMainWindow(QStringList* events) : events_(events) {}

    // Makes a presenter only while none is held and otherwise returns the current one.
    // presenters_made therefore counts lessons really created, not calls, and reaches 2 only after
    // the window has let go of the first.
    ClassroomPresenter* CreateClassroomPresenter() override
    {
        if (!classroom_presenter_) {
            ++presenters_made;
            classroom_presenter_ = new test::FakeClassroomPresenter(events_, &presenter_deleted);
        }
        return classroom_presenter_;
    }
    HomePageWebWidget* CreateHomePageWidget() override
    {
        // The same object is kept under two types: home_page_ for the window and page for the
        // tests, which need the recorded calls. page stays null until the window first asks for
        // its home page.
        if (!home_page_)
            home_page_ = page = new test::RecordingHomePage();
        return home_page_;
    }
    ClassroomPresenter* Lesson() const { return classroom_presenter_; }

    int presenters_made = 0;
    bool presenter_deleted = false;
    test::RecordingHomePage* page = nullptr;

private:
    QStringList* events_;
};

// A dialog run as the user sees it: what happens during it, its result.
struct DialogRun {
    int runs = 0;
    // The -1 here and in last_page stands until a run has finished, so a dialog that never ran is
    // not mistaken for one that was closed with 0.
    int result = -1;
    int last_page = -1;
    // Set only while exec() is running. It goes back to null afterwards because the dialog belongs
    // to the code that opened it and may be destroyed at any time after that.
    ClassroomEnterWidget* dialog = nullptr;
};

// The teacher (or another role) logged in at devserver.
class EnteringFromMainWindow : public test::WindowTest {
protected:
    // Roles 0 and 1 log in by account and password, and higher ones through ReqLoginCRM, which
    // also takes the role's name. A failed ASSERT leaves only this helper, not the calling test,
    // so the test goes on with its own checks.
    void LogIn(int role)
    {
        test::SetRole(role);
        const SeedAccount& account = SeedData::AccountOf(role);
        BackendServer* facade = BackendServer::GetInstance();
        // The spy must be in place before the request: the reply is counted right after the call
        // returns, with no wait between.
        QSignalSpy login(facade, &BackendServer::SigReqLoginRet);
        if (role <= 1)
            facade->ReqLogin(account.account, account.password, false);
        else
            facade->ReqLoginCRM(account.account, account.password,
                                UserManager::GetRoleName(role).toStdString(), false);
        ASSERT_EQ(login.count(), 1);
        ASSERT_FALSE(login.first().first().value<LoginResponse>().hasError);
        ASSERT_FALSE(UserManager::GetInstance()->GetToken().empty());
    }

    // Runs every entering dialog for real, with a step while it runs.
    void AnswerDialogs(std::function<void(ClassroomEnterWidget*)> during)
    {
        // The answerer receives whatever object is about to run modally and returns its result.
        // Anything that is not an entering dialog is answered with 0 without being run. The
        // function captures the fixture, so it must not stay installed beyond it.
        ModalHook::SetAnswerer([this, during](QObject* object) {
            auto* dialog = qobject_cast<ClassroomEnterWidget*>(object);
            if (!dialog)
                return 0;
            ++run_.runs;
            run_.dialog = dialog;
            // The step is queued before exec() and runs once the dialog's loop is turning, so it
            // can click, close or deliver replies as if from outside.
            if (during)
                QTimer::singleShot(0, dialog, [dialog, during] { during(dialog); });
            // A road that goes wrong ends the test instead of hanging it.
            QTimer::singleShot(kWaitMs, dialog, &QDialog::close);
            run_.result = dialog->exec();
            // The page is read before returning, while the dialog still exists, so tests can check
            // which page the user saw last.
            run_.last_page = dialog->GetPages()->currentIndex();
            run_.dialog = nullptr;
            return run_.result;
        });
    }

    void TearDown() override
    {
        // The answerer goes first because it points into this fixture; the base class then tears
        // down without it.
        ModalHook::SetAnswerer(nullptr);
        test::WindowTest::TearDown();
    }

    std::unique_ptr<EnteringMainWindow> OpenWindow()
    {
        auto window = std::make_unique<EnteringMainWindow>(&events_);
        // The first number is the dialog's delay before its request, the second the time from
        // admission until the lesson shows. Both are in milliseconds and short enough for a test,
        // yet long enough to be measured.
        window->SetEnterDelays(30, 300);
        window->InitializeWindow();
        window->show();
        return window;
    }

    // Counts the calls of refreshCallback with the argument 888 that the page has recorded so far.
    // The total grows over the window's life, so a test that wants the effect of one step compares
    // before and after. The window must already have made its home page.
    int RefreshCalls(EnteringMainWindow& window) const
    {
        int count = 0;
        for (const test::PageCall& call : window.page->calls)
            count += call.function == "refreshCallback" && call.args == "888";
        return count;
    }

    DialogRun run_;
    QStringList events_;
};

// OnEnterClassroom returns only when the dialog has ended, because the answerer runs it with
// exec(). The checks after it therefore see the admitted state, while the lesson itself is shown
// later by a timer.
TEST_F(EnteringFromMainWindow, EntersTheLessonAndComesBackWhenItEnds)
{
    LogIn(0);
    auto window = OpenWindow();
    QSignalSpy retries(window.get(), &MainWindow::SigEnterClassroom);
    // Without a step the dialog is left alone, so the only request is the one it sends after its
    // delay.
    AnswerDialogs(nullptr);
    QElapsedTimer clock;
    clock.start();
    window->OnEnterClassroom(SeedData::kUpcomingCourse);

    EXPECT_EQ(run_.runs, 1);
    EXPECT_EQ(run_.result, ClassroomEnterWidget::kEnteredResult);
    ASSERT_EQ(window->presenters_made, 1);
    EXPECT_EQ(retries.count(), 1);
    EXPECT_TRUE(retries.first().first().toBool());
    EXPECT_GE(clock.elapsed(), 30) << "the request leaves after the dialog's delay";
    EXPECT_FALSE(window->isVisible()) << "hidden before the lesson shows";
    // The presenter already exists here, but its showing waits for the second delay. An event at
    // this point would mean that the lesson appeared too early.
    EXPECT_TRUE(events_.isEmpty()) << events_.join(", ").toStdString();
    // The session holds the lesson the backend admitted the teacher to.
    ClassRoomModuleInfo info;
    UserManager::GetInstance()->GetClassRoomModuleInfo(info);
    EXPECT_EQ(info.course_.courseUuid, SeedData::kUpcomingCourse);
    EXPECT_FALSE(info.signalingKey_.empty());

    ASSERT_TRUE(WaitUntil([&] { return events_.contains("show classroom"); }, kWaitMs));
    // The clock has run since before the dialog opened, so both delays add up: 30 ms before the
    // request and 300 ms after admission give at least 330 ms.
    EXPECT_GE(clock.elapsed(), 30 + 300);
    EXPECT_FALSE(window->isVisible());

    // Refreshes made before the lesson ended must not count, so only the difference is checked
    // below; one end of a lesson causes two.
    const int refreshes_before = RefreshCalls(*window);
    emit window->Lesson()->SigExit();
    // The window gives up its pointer at once although the object lives on until the deferred
    // deletion, so nothing can reach the ended lesson through the window.
    EXPECT_EQ(window->Lesson(), nullptr);
    EXPECT_FALSE(window->presenter_deleted) << "never inside the lesson's own signal";
    // What the event loop does once the signal's handling has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->presenter_deleted);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(RefreshCalls(*window) - refreshes_before, 2);
}

// The lesson ends while one of its handlers waits in a blocking call, and the
// next lesson's admission is answered inside that wait: the lesson before is
// not deleted under the call, and the next one starts once it has gone.
TEST_F(EnteringFromMainWindow, TheNextLessonWaitsUntilTheOneBeforeHasLeftItsHandlersWait)
{
    LogIn(0);
    auto window = OpenWindow();
    AnswerDialogs(nullptr);
    window->OnEnterClassroom(SeedData::kUpcomingCourse);
    ASSERT_EQ(window->presenters_made, 1);
    {
        // The wait lasts as long as this object, up to the closing brace. Everything in the block
        // happens inside it, and the second lesson may begin only after it.
        ModalHook::NestedLoop wait;  // the handler's blocking call
        emit window->Lesson()->SigExit();
        // An error-free reply stands for the next admission. It comes after SigExit but before the
        // old presenter is gone, which is the order the window has to cope with.
        window->OnEnterClassroomRet(EnterCourseRoomResponse());
        WaitUntil([] { return false; }, 200);
        // Pushes out pending deferred deletions by hand, so a presenter that had merely been
        // queued for deletion during the wait would be caught by the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window->presenter_deleted) << "deleted inside the handler's wait";
        EXPECT_EQ(window->presenters_made, 1);
    }
    EXPECT_TRUE(WaitUntil(
        [&] {
            // Each check of the condition first delivers pending deferred deletions, because the
            // new lesson is made only once the old presenter has gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window->presenters_made == 2;
        },
        kWaitMs));
    EXPECT_TRUE(window->presenter_deleted);
    EXPECT_NE(window->Lesson(), nullptr);
}

// The lookup fails before any enter request is made, so the dialog must reach its failure page
// without a reply from the backend.
TEST_F(EnteringFromMainWindow, ACourseOutsideTheListShowsTheFailurePageWithoutEntering)
{
    LogIn(0);
    auto window = OpenWindow();
    QSignalSpy replies(BackendServer::GetInstance(), &BackendServer::SigReqEnterCourseRoomRet);
    AnswerDialogs([](ClassroomEnterWidget* dialog) {
        // The timer is a child of the dialog and ends with it. Polling is used because the moment
        // of the failure page is not known in advance; closing there gives the result 0.
        auto* poll = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, dialog, [dialog] {
            if (dialog->GetPages()->currentIndex() == ClassroomEnterWidget::kFailurePage)
                dialog->close();
        });
        poll->start(10);
    });
    window->OnEnterClassroom("no-such-course");
    EXPECT_EQ(run_.runs, 1);
    EXPECT_EQ(run_.result, 0);
    EXPECT_EQ(run_.last_page, ClassroomEnterWidget::kFailurePage);
    EXPECT_EQ(window->presenters_made, 0);
    EXPECT_TRUE(window->isVisible());
    // A reply to a request sent by mistake could still be on its way, so 100 ms pass before the
    // spy is read.
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(replies.count(), 0) << "nothing was sent";
}

// The number of replies drives the test: after the first refusal it presses retry, after the
// second it closes. Pressing retry brings back the loading page, so the following ticks do nothing
// until the next refusal arrives.
TEST_F(EnteringFromMainWindow, ARefusedEnterShowsTheFailurePageAndRetryTriesAgain)
{
    LogIn(0);
    auto window = OpenWindow();
    QSignalSpy replies(BackendServer::GetInstance(), &BackendServer::SigReqEnterCourseRoomRet);
    AnswerDialogs([&replies](ClassroomEnterWidget* dialog) {
        auto* poll = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, dialog, [dialog, &replies] {
            if (dialog->GetPages()->currentIndex() != ClassroomEnterWidget::kFailurePage)
                return;
            if (replies.count() == 1)
                dialog->GetRetryButton()->click();
            else if (replies.count() == 2)
                dialog->close();
        });
        poll->start(10);
    });
    // The lesson of the day before is over: the backend refuses it.
    window->OnEnterClassroom(SeedData::kEndedCourse);
    EXPECT_EQ(run_.result, 0);
    ASSERT_EQ(replies.count(), 2);
    EXPECT_TRUE(replies.last().first().value<EnterCourseRoomResponse>().hasError);
    EXPECT_EQ(window->presenters_made, 0);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EnteringFromMainWindow, TwoQuickRetriesMakeOneLesson)
{
    LogIn(0);
    auto window = OpenWindow();
    QSignalSpy replies(BackendServer::GetInstance(), &BackendServer::SigReqEnterCourseRoomRet);
    // Both retries go out back to back in one step, in addition to the dialog's own delayed
    // request, so up to three admissions can arrive for a single dialog.
    AnswerDialogs([](ClassroomEnterWidget* dialog) {
        dialog->OnRetry();
        dialog->OnRetry();
    });
    window->OnEnterClassroom(SeedData::kUpcomingCourse);
    EXPECT_EQ(run_.result, ClassroomEnterWidget::kEnteredResult);
    // The two retries reach the backend, and the pass of the delay too
    // unless the dialog was done before it fell due (a fast backend).
    ASSERT_TRUE(WaitUntil([&] { return replies.count() >= 2; }, kWaitMs));
    // The pause is four times the 300 ms showing delay, so a second lesson started by a late reply
    // would have been made by now.
    WaitUntil([] { return false; }, 1200);
    EXPECT_LE(replies.count(), 3);
    EXPECT_EQ(window->presenters_made, 1);
    ASSERT_TRUE(WaitUntil([&] { return events_.count("show classroom") == 1; }, kWaitMs));
    // The list is read again after another pause, because one showing so far does not exclude a
    // second one still to come.
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(events_.count("show classroom"), 1);
}

// The kind of dialog depends on the role alone, so no login is needed and the windows are never
// initialized or shown. Only role 1 gets the student's dialog.
TEST_F(EnteringFromMainWindow, TheStudentGetsItsDialogAndTheStaffTheTeachers)
{
    for (int role : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(role);
        test::SetRole(role);
        EnteringMainWindow window(&events_);
        // The dialog has the window as its parent but is owned here. Being declared after the
        // window it is destroyed first and leaves the window's list of children, so it is not
        // deleted twice.
        std::unique_ptr<ClassroomEnterWidget> dialog(window.CreateClassroomEnterWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(qobject_cast<StudentClassroomEnterWidget*>(dialog.get()) != nullptr, role == 1);
        EXPECT_EQ(dialog->parentWidget(), &window);
    }
    // A role outside 0 to 5 gets no dialog at all, so callers of CreateClassroomEnterWidget must
    // be ready for null.
    test::SetRole(7);
    EnteringMainWindow unknown(&events_);
    EXPECT_EQ(std::unique_ptr<ClassroomEnterWidget>(unknown.CreateClassroomEnterWidget()), nullptr);
}

// A staff member goes the teacher's road to the lesson: the class monitor
// with its own course list, technical support with the advisers' one.
TEST_F(EnteringFromMainWindow, StaffMembersEnterTheLessonFromTheirHomePage)
{
    for (int role : {2, 5}) {
        SCOPED_TRACE(role);
        // run_ is shared by the rounds of the loop; without the reset the second role would find
        // runs at 2.
        run_ = DialogRun();
        LogIn(role);
        auto window = OpenWindow();
        AnswerDialogs(nullptr);
        window->OnEnterClassroom(SeedData::kUpcomingCourse);
        EXPECT_EQ(run_.runs, 1);
        EXPECT_EQ(run_.result, ClassroomEnterWidget::kEnteredResult);
        EXPECT_EQ(window->presenters_made, 1);
        EXPECT_FALSE(window->isVisible());
        ClassRoomModuleInfo info;
        UserManager::GetInstance()->GetClassRoomModuleInfo(info);
        EXPECT_EQ(info.course_.courseUuid, SeedData::kUpcomingCourse);
        ModalHook::SetAnswerer(nullptr);
    }
}

// Enter replies that claim success but hold no lesson that could connect.
struct HostileEnterReply {
    const char* name;
    std::string body;
};

// Rows are built in three ways: a complete body, reply() around a chosen data value, and with(),
// which spoils one field of an otherwise usable lesson. The last kind shows that each field tried
// is checked by itself.
std::vector<HostileEnterReply> HostileEnterReplies()
{
    const auto reply = [](const std::string& data) {
        return R"({"hasError":false,"code":0,"data":)" + data + "}";
    };
    // Every field a lesson needs, with one of them replaced.
    const auto with = [&reply](const std::string& field, const std::string& value) {
        std::string data = R"({"commChannelId":"av-1","signallingChannelId":"sig-1","channelKey":"ck-1",)"
                           R"("signalingKey":"sk-1","sysTime":1700000000000})";
        // Finds the quoted name and replaces everything up to the next comma or closing brace.
        // With sysTime and 0, "sysTime":1700000000000} becomes "sysTime":0}. This relies on the
        // field being present and on no base value containing a comma or brace.
        const size_t at = data.find("\"" + field + "\":");
        const size_t end = data.find_first_of(",}", at);
        data.replace(at, end - at, "\"" + field + "\":" + value);
        return reply(data);
    };
    // One byte more than the limit is the smallest size that must be refused, so this row tests
    // the boundary where the 5 MB row tests sheer size.
    const std::string over_cap(kMaxLessonFieldBytes + 1, 'c');
    return {
        {"data is an empty object", reply("{}")},
        {"only a code", R"({"code":0})"},
        {"data is no object", reply(R"("av-1")")},
        {"numbers and objects for texts", reply(R"({"commChannelId":5,"signallingChannelId":{"a":1},)"
                                                R"("channelKey":[],"signalingKey":null,"sysTime":"soon"})")},
        {"a 5 MB channel id", with("commChannelId", "\"" + std::string(5 * 1024 * 1024, 'x') + "\"")},
        {"a signalling channel one byte over the cap", with("signallingChannelId", "\"" + over_cap + "\"")},
        {"an empty channel key", with("channelKey", "\"\"")},
        {"no signalling key", with("signalingKey", "null")},
        {"a server time of 0", with("sysTime", "0")},
        {"a server time in words", with("sysTime", "\"now\"")},
    };
}

// Hands a reply to the enter callback as the request thread would.
void DeliverEnterReply(const std::string& body)
{
    // Callers look at the dialog's page straight after this call, so the outcome has to reach the
    // dialog before handle() returns.
    EnterCourseRoomCallback callback;
    callback.handle(body);
}

// The log covers everything devserver has served so far, including earlier requests, so only a
// difference between two readings has a meaning.
int MemberListRequests()
{
    return test::DevServerEnvironment::Server().Log().count("/api/course/members");
}

// Both roads to the entering dialog meet every hostile reply with its
// failure page: nothing is stored, no member list is asked for, no lesson
// starts, and "重新进入" is offered.
TEST_F(EnteringFromMainWindow, AnEnterReplyWithoutAUsableLessonIsAFailedEntering)
{
    LogIn(0);
    // Taken after the login and before the first reply. Each row is compared with this same state,
    // so a field stored by any earlier row would show as well.
    ClassRoomModuleInfo before;
    UserManager::GetInstance()->GetClassRoomModuleInfo(before);
    const int member_requests = MemberListRequests();
    for (const HostileEnterReply& row : HostileEnterReplies()) {
        SCOPED_TRACE(row.name);
        {
            SCOPED_TRACE("from the main window");
            run_ = DialogRun();
            auto window = OpenWindow();
            // The dialog's own request would go out only after a minute.
            window->SetEnterDelays(60000, 300);
            const std::string body = row.body;
            AnswerDialogs([body](ClassroomEnterWidget* dialog) {
                // The reply is delivered while the dialog is still loading, in place of an answer
                // from devserver. The page is looked at only once, directly afterwards.
                DeliverEnterReply(body);
                if (dialog->GetPages()->currentIndex() == ClassroomEnterWidget::kFailurePage &&
                    dialog->GetRetryButton()->text() == QStringLiteral("重新进入"))
                    dialog->close();
            });
            window->OnEnterClassroom(SeedData::kUpcomingCourse);
            EXPECT_EQ(run_.result, 0);
            EXPECT_EQ(run_.last_page, ClassroomEnterWidget::kFailurePage);
            EXPECT_EQ(window->presenters_made, 0);
            EXPECT_TRUE(window->isVisible());
        }
        {
            SCOPED_TRACE("from a launch link");
            ClassroomEnterWidget dialog;
            dialog.SetEnterDelay(60000);
            MainWindow retry_window;
            // The connection has to be made before the dialog runs, since it is what carries the
            // outcome of the callback to a dialog that no main window opened.
            ConnectLaunchEntering(&dialog, &retry_window);
            const int result = RunModally(dialog, [&] {
                DeliverEnterReply(row.body);
                if (dialog.GetPages()->currentIndex() == ClassroomEnterWidget::kFailurePage)
                    dialog.close();
            });
            EXPECT_EQ(result, 0);
            EXPECT_EQ(dialog.GetPages()->currentIndex(), ClassroomEnterWidget::kFailurePage);
        }
        // The stored lesson is read again after both roads, so a reply that was refused on screen
        // but partly saved would still fail the test.
        ClassRoomModuleInfo after;
        UserManager::GetInstance()->GetClassRoomModuleInfo(after);
        EXPECT_EQ(after.commChannelId_, before.commChannelId_);
        EXPECT_EQ(after.signallingChannelId_, before.signallingChannelId_);
        EXPECT_EQ(after.signalingKey_, before.signalingKey_);
        EXPECT_EQ(after.sysTime_, before.sysTime_);
    }
    EXPECT_EQ(MemberListRequests(), member_requests);
    ModalHook::SetAnswerer(nullptr);
}

}  // namespace
}  // namespace velqo
