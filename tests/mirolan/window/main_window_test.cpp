// The main window: size, start page and bar by role, closing, signing out,
// the logged-in-elsewhere notice, window states, the first show and the
// profile photo.
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/main_window.h"
#include "mirolan/window/main_window_presenter.h"
#include "mirolan/window/main_window_title_widget.h"

#include "mirolan/session/user_manager.h"

#include "libuiparts/image_push_button.h"
#include "libuiparts/main_menu.h"
#include "libuiparts/profile_photo_label.h"
#include "libuiparts/shadow_window.h"
#include "libuiparts/shared_toast.h"

#include "tests/support/played_compositor.h"
#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::BoxAnswers;
using test::RestartRecorder;
using test::WaitUntil;

// The tests compare these with the shown text character by character, so a change of wording or
// punctuation in the window has to be made here too. kUploadingText is looked for in the shared
// toast, the other three in message boxes.
const QString kQuitText = "确定要退出吗？";
const QString kQuitInLessonText = "正在上课中,确定要退出程序吗？";
const QString kUploadingText = "录制文件正在上传请稍后关闭！";
const QString kElsewhereText = "账号在异地登录";

// The tests act as the page by emitting signals on the widget found here. findChild gives null
// when there is no such child and the callers don't check, so the window must have been
// initialized, directly or through its presenter, before this is used.
HomePageWebWidget* HomePage(QWidget& window)
{
    return window.findChild<HomePageWebWidget*>();
}

using MainWindowTest = test::WindowTest;

// Width and height are limited separately: a screen of 800x2000 gives 800x605, the width from the
// screen and the height from the preferred 1069x605. A screen of exactly the preferred size gives
// that size.
TEST_F(MainWindowTest, FixedSizeIsTheSmallerOfTheScreenAndThePreferredSize)
{
    EXPECT_EQ(MainWindow::FixedSizeFor(QSize(1024, 600)), QSize(1024, 600));
    EXPECT_EQ(MainWindow::FixedSizeFor(QSize(1920, 1080)), QSize(1069, 605));
    EXPECT_EQ(MainWindow::FixedSizeFor(QSize(1069, 605)), QSize(1069, 605));
    EXPECT_EQ(MainWindow::FixedSizeFor(QSize(800, 2000)), QSize(800, 605));
    MainWindow window;
    window.InitializeWindow();
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    EXPECT_EQ(window.size(), MainWindow::FixedSizeFor(available));
    // Equal minimum and maximum sizes are how Qt expresses a fixed size, so this checks that the
    // window can't be resized and not just that it started at the right size.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

// Roles 0 to 5 all get a MainWindowTitleWidget, but only role 1 gets the student kind of it and
// the "?role=student" ending on the start page. Roles 0 and 1 have a window icon and the higher
// ones have none.
TEST_F(MainWindowTest, RoleChoosesBarIconAndStartPage)
{
    const QString page =
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/html/chromium/loading/loading.html")
            .toString();
    for (int role : {0, 1, 2, 3, 4, 5}) {
        // The role is set before the window is made, because the bar, the icon and the page follow
        // from it. A new window is used for each role, since a bar once made is handed out again.
        test::SetRole(role);
        MainWindow window;
        window.InitializeWindow();
        TitleWidget* bar = window.CreateTitleWidget();
        EXPECT_EQ(window.CreateTitleWidget(), bar) << "made once";
        EXPECT_NE(qobject_cast<MainWindowTitleWidget*>(bar), nullptr) << role;
        // Both sides are booleans, so this fails in either direction: when role 1 lacks the
        // student bar and when another role gets it.
        EXPECT_EQ(qobject_cast<StudentMainWindowTitleWidget*>(bar) != nullptr, role == 1) << role;
        EXPECT_EQ(bar->parentWidget(), &window);
        EXPECT_EQ(window.windowIcon().isNull(), role > 1) << role;
        EXPECT_EQ(window.windowTitle(), "Mirolan");
        EXPECT_EQ(window.accessibleName(), "Mirolan_MainWindow");
        HomePageWebWidget* home = window.CreateHomePageWidget();
        EXPECT_EQ(home, HomePage(window));
        EXPECT_EQ(window.CreateHomePageWidget(), home);
        EXPECT_EQ(MainWindow::StartPageAddress(role), role == 1 ? page + "?role=student" : page);
    }
}

// One row of the close table: the state before closing, the button pressed should a question come,
// and what is expected afterwards. The name goes into the failure message through SCOPED_TRACE.
struct CloseCase {
    const char* name;
    bool uploading;
    bool lesson;
    QMessageBox::StandardButton answer;
    QString question;  // empty: no question at all
    bool closes;
};

// The rows fix which state wins. A running upload refuses the close with a toast and no question,
// even during a lesson; otherwise a lesson has its own question, and an idle window asks the plain
// one. The Yes in the uploading rows is therefore never used.
TEST_F(MainWindowTest, CloseAsksByStateAndRefusesWhileARecordingUploads)
{
    const std::vector<CloseCase> cases{
        {"uploading", true, false, QMessageBox::Yes, "", false},
        {"uploading in a lesson", true, true, QMessageBox::Yes, "", false},
        {"lesson, yes", false, true, QMessageBox::Yes, kQuitInLessonText, true},
        {"lesson, no", false, true, QMessageBox::No, kQuitInLessonText, false},
        {"idle, yes", false, false, QMessageBox::Yes, kQuitText, true},
        {"idle, no", false, false, QMessageBox::No, kQuitText, false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The two uploading rows leave their toast behind. Without this, it could still be up in
        // the "lesson, yes" row, which expects no toast.
        HideSharedToast();
        // This list and the flag below are declared before the window so that they outlive it. The
        // lesson holds pointers to both, and in the "lesson, no" row it is still there when the
        // window is destroyed.
        QStringList events;
        bool presenter_deleted = false;
        test::LessonMainWindow window;
        window.InitializeWindow();
        window.show();
        if (c.lesson)
            window.StartLesson(&events, &presenter_deleted);
        if (c.uploading)
            window.UploadRecordFile();
        // Must exist before the close is asked for: the question runs modally, and without an
        // answer waiting the call would not come back.
        BoxAnswers answers(c.answer);
        window.OnCloseWidget();
        EXPECT_EQ(answers.Texts(), c.question.isEmpty() ? QStringList() : QStringList{c.question});
        // Rows without a question leave Seen() empty, so front() may only be read inside this
        // check.
        if (!c.question.isEmpty()) {
            EXPECT_EQ(answers.Seen().front().parent, &window);
        }
        EXPECT_EQ(test::ToastShows(kUploadingText), c.uploading);
        EXPECT_EQ(window.isVisible(), !c.closes);
        EXPECT_EQ(HomePage(window)->isVisible(), !c.closes);
        const bool lesson_ended = c.lesson && c.closes;
        EXPECT_EQ(presenter_deleted, lesson_ended);
        // There is no lesson either because none was started or because the close ended it. In
        // "lesson, no" neither holds, so the lesson must still be there.
        EXPECT_EQ(window.Lesson() == nullptr, !c.lesson || lesson_ended);
        if (lesson_ended) {
            // The order counts: the classroom closes first and its presenter is deleted after
            // that.
            EXPECT_EQ(events, QStringList({"close classroom", "presenter deleted"}));
        }
    }
}

// The value 3 is the one that signs the user out, as the next tests show. Its neighbours 2 and 4,
// zero and a large number must bring no box and no restart and leave the window open.
TEST_F(MainWindowTest, HeartbeatValuesOtherThanThreeChangeNothing)
{
    MainWindow window;
    window.InitializeWindow();
    window.show();
    RestartRecorder restarts;
    BoxAnswers answers(QMessageBox::Yes);
    for (uint value : {0u, 1u, 2u, 4u, 1000u})
        window.OnSignoutByRemoteLogin(value);
    EXPECT_TRUE(answers.Seen().empty());
    EXPECT_EQ(restarts.Count(), 0);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, LoggedInElsewhereNotifiesOverTheWindowThenRestarts)
{
    for (int role : {0, 1}) {
        test::SetRole(role);
        QStringList events;
        MainWindow window;
        window.InitializeWindow();
        window.show();
        // The restart recorder and the box answerer write to the same list, so their order
        // relative to each other can be checked and not only that both happened.
        RestartRecorder restarts(&events);
        BoxAnswers answers(QMessageBox::Yes, &events);
        // As the heartbeat reports it: queued from the session store.
        emit UserManager::GetInstance()->SigHeartBeatState(3);
        // Still empty directly after the emit, which shows that the box doesn't run inside the
        // sender's call. WaitUntil then gives the queued call the chance to arrive.
        EXPECT_TRUE(events.isEmpty());
        ASSERT_TRUE(WaitUntil([&] { return restarts.Count() == 1; }));
        EXPECT_EQ(events, QStringList({"box: " + kElsewhereText, "restart"}));
        EXPECT_EQ(answers.Seen().front().parent, &window);
        EXPECT_FALSE(window.isVisible());
    }
}

// Here the slot is called directly, so the whole sequence has finished when it returns. The
// channels are left before the box shows, and the classroom closes only after the box, because it
// is the box's parent. The restart comes last.
TEST_F(MainWindowTest, LoggedInElsewhereDuringALessonLeavesFirstAndNotifiesOverTheClassroom)
{
    QStringList events;
    test::LessonMainWindow window;
    window.InitializeWindow();
    window.show();
    window.StartLesson(&events);
    // Taken before the sign-out and read again after it, so the classroom's view has to be hidden
    // by then but not yet destroyed.
    QWidget* classroom = window.Lesson()->GetView();
    classroom->show();
    RestartRecorder restarts(&events);
    BoxAnswers answers(QMessageBox::Yes, &events);
    window.OnSignoutByRemoteLogin(3);
    EXPECT_EQ(events,
              QStringList({"leave channels", "box: " + kElsewhereText, "close classroom", "restart"}));
    EXPECT_EQ(answers.Seen().front().parent, classroom);
    EXPECT_FALSE(classroom->isVisible());
    EXPECT_FALSE(window.isVisible());
    // A late second report while the first is handled adds nothing.
    window.OnSignoutByRemoteLogin(3);
    EXPECT_EQ(restarts.Count(), 1);
}

// Yes hides the window together with its shadow and asks for one restart; No leaves both up. The
// restart depends on the window having a presenter, which is why the last part repeats the Yes
// with a bare window and expects none.
TEST_F(MainWindowTest, LogOutAsksThenClosesAndRestartsOnlyTheNormalRun)
{
    // As on a composed desktop: the shadow shows (without a compositor it
    // stays hidden, which the probe's own test covers).
    test::PlayedCompositor compositor;
    ASSERT_TRUE(compositor.Held());
    for (QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        MainWindowPresenter presenter;
        presenter.Initialize();
        presenter.Show();
        auto* window = qobject_cast<MainWindow*>(presenter.GetView());
        // Made anew in each pass so that the count starts at zero; otherwise the restart of the
        // Yes pass would show up in the No pass.
        RestartRecorder restarts;
        BoxAnswers answers(answer);
        window->OnLogOutMenuItem();
        EXPECT_EQ(answers.Texts(), QStringList({"确定要退出登录吗？"}));
        // This question has no parent, unlike the close question, which is put over the window.
        EXPECT_EQ(answers.Seen().front().parent, nullptr);
        const bool yes = answer == QMessageBox::Yes;
        EXPECT_EQ(window->isVisible(), !yes);
        EXPECT_EQ(presenter.GetShadowWindow()->isVisible(), !yes);
        EXPECT_EQ(restarts.Count(), yes ? 1 : 0);
    }
    // A window that is not the presenter's closes without a restart.
    MainWindow window;
    window.InitializeWindow();
    window.show();
    RestartRecorder restarts;
    BoxAnswers answers(QMessageBox::Yes);
    window.OnLogOutMenuItem();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(restarts.Count(), 0);
}

// Checks the connection from the student bar's menu signal to the window. The signal is emitted on
// the bar itself, and the window is never shown, so the sign-out must not depend on its being
// visible.
TEST_F(MainWindowTest, StudentMenuSignOutReachesTheQuestion)
{
    // Has to come before the presenter is initialized. With another role the window would have a
    // bar that isn't the student's, the cast below would give null and the assertion would end the
    // test.
    test::SetRole(1);
    MainWindowPresenter presenter;
    presenter.Initialize();
    auto* window = qobject_cast<MainWindow*>(presenter.GetView());
    auto* bar = qobject_cast<StudentMainWindowTitleWidget*>(window->CreateTitleWidget());
    ASSERT_NE(bar, nullptr);
    RestartRecorder restarts;
    BoxAnswers answers(QMessageBox::Yes);
    emit bar->LogOutMenu();
    EXPECT_EQ(answers.Texts(), QStringList({"确定要退出登录吗？"}));
    EXPECT_EQ(restarts.Count(), 1);
}

TEST_F(MainWindowTest, ReSignInRestartsWithoutAsking)
{
    MainWindowPresenter presenter;
    presenter.Initialize();
    presenter.Show();
    auto* window = qobject_cast<MainWindow*>(presenter.GetView());
    RestartRecorder restarts;
    // The answer is No on purpose: if a question did come, it would be refused, and the restart
    // count would fail along with the check for boxes.
    BoxAnswers answers(QMessageBox::No);
    emit HomePage(*window)->reSignIn(0);
    EXPECT_TRUE(answers.Seen().empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(restarts.Count(), 1);
}

// This sign-out is not the bar's log-out: it asks with another text, and the window stays open
// even after Yes. The page signal's argument says whether to ask at all, and with false there is
// neither a question nor a restart.
TEST_F(MainWindowTest, SignOutFromThePageOrTheMainMenuAsksAndRestartsWithTheWindowOpen)
{
    struct Case {
        const char* name;
        // Takes the window as an argument because each row runs on a window of its own, made after
        // the table.
        std::function<void(MainWindow&)> ask;
        QMessageBox::StandardButton answer;
        bool asks;
        int restarts;
    };
    const std::vector<Case> cases{
        {"page, yes", [](MainWindow& w) { emit HomePage(w)->Signout(true); }, QMessageBox::Yes, true, 1},
        {"page, no", [](MainWindow& w) { emit HomePage(w)->Signout(true); }, QMessageBox::No, true, 0},
        {"page without question", [](MainWindow& w) { emit HomePage(w)->Signout(false); }, QMessageBox::Yes,
         false, 0},
        {"main menu", [](MainWindow& w) { emit w.GetMainMenu()->Signout(); }, QMessageBox::Yes, true, 1},
        {"tray", [](MainWindow& w) { w.OnTrayMenuSignout(); }, QMessageBox::Yes, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window;
        window.InitializeWindow();
        window.show();
        RestartRecorder restarts;
        BoxAnswers answers(c.answer);
        c.ask(window);
        EXPECT_EQ(answers.Texts(), c.asks ? QStringList({"确定要注销吗？"}) : QStringList());
        EXPECT_EQ(restarts.Count(), c.restarts);
        EXPECT_TRUE(window.isVisible());
    }
}

// The slot and a double click on the bar do the same toggle. The button's tip names what the next
// click does, so it reads "还原" while maximised and "最大化" once back to normal. Minimised, the
// button has neither tip nor picture.
TEST_F(MainWindowTest, MaximiseTogglesAndTheBarFollows)
{
    MainWindow window;
    window.InitializeWindow();
    window.show();
    ImagePushButton* button = window.CreateTitleWidget()->GetMaximizeButton();
    window.OnMaximizeWidget();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(button->toolTip(), "还原");
    emit window.CreateTitleWidget()->WindowDoubleClickEvent();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(button->toolTip(), "最大化");
    window.OnMinimizeWidget();
    EXPECT_TRUE(window.isMinimized());
    EXPECT_EQ(button->toolTip(), "");
    EXPECT_EQ(button->NormalImage(), "");
}

// The first show starts a single delayed step: its timer runs once, deletes itself, and the window
// no longer holds it. The size has to be the same afterwards as before, so the nudge must not
// leave the window larger or smaller.
TEST_F(MainWindowTest, FirstShowCentresBothWindowsAndNudgesTheSizeOnce)
{
    MainWindowPresenter presenter;
    presenter.Initialize();
    auto* window = qobject_cast<MainWindow*>(presenter.GetView());
    // Set before the show, since the first show starts the timer; a short wait keeps the test
    // quick.
    window->SetDelayedShowInterval(20);
    const QSize size = window->size();
    presenter.Show();
    QTimer* timer = window->GetDelayedShowTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 20);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Integer centres of odd and even lengths can differ by one on each axis, so a distance of up
    // to 2 still counts as centred.
    EXPECT_LE((window->frameGeometry().center() - area.center()).manhattanLength(), 2);
    // The shadow is 10 larger than the window in both directions, so an offset of 5 leaves the
    // same border on each side.
    EXPECT_EQ(presenter.GetShadowWindow()->pos(), window->pos() - QPoint(5, 5));
    // The timer is deleted while the test waits. QPointer turns null at that moment, whereas the
    // plain pointer would be left dangling.
    QPointer<QTimer> watched(timer);
    ASSERT_TRUE(WaitUntil([&] { return watched.isNull(); }));
    EXPECT_EQ(window->GetDelayedShowTimer(), nullptr);
    EXPECT_EQ(window->size(), size);
}

// A maximised window has nothing to centre. The timer is made at that first show but not started,
// and the next normal show starts it.
TEST_F(MainWindowTest, AFirstShowMaximisedWaitsForTheNextShow)
{
    MainWindow window;
    window.InitializeWindow();
    window.showMaximized();
    EXPECT_FALSE(window.GetDelayedShowTimer()->isActive());
    window.hide();
    window.showNormal();
    EXPECT_TRUE(window.GetDelayedShowTimer()->isActive());
}

// Checks how the presenter ties the two windows together: each knows its partner, the shadow shows
// first so that the window comes up over it, one call hides both, and both are destroyed with the
// presenter.
TEST_F(MainWindowTest, PresenterFramesTheWindowAndShowsTheShadowFirst)
{
    // As on a composed desktop: the shadow shows (without a compositor it
    // stays hidden, which the probe's own test covers).
    test::PlayedCompositor compositor;
    ASSERT_TRUE(compositor.Held());
    auto presenter = std::make_unique<MainWindowPresenter>();
    EXPECT_TRUE(presenter->Initialize());
    auto* window = qobject_cast<MainWindow*>(presenter->GetView());
    ASSERT_NE(window, nullptr);
    ShadowWindow* shadow = presenter->GetShadowWindow();
    EXPECT_EQ(shadow->accessibleName(), "ShadowWindow");
    EXPECT_EQ(shadow->size(), window->size() + QSize(10, 10));
    EXPECT_EQ(window->GetPresenter(), presenter.get());
    EXPECT_EQ(window->dropShadowWindow(), shadow);
    EXPECT_NE(dynamic_cast<MainWindowModel*>(presenter->GetModel()), nullptr);
    QStringList shown;
    // Notes the name of each watched object at its Show event, which gives the order in which the
    // windows appear. Returning false lets the event go on to the window, so watching changes
    // nothing.
    class ShowOrder : public QObject {
    public:
        explicit ShowOrder(QStringList* shown) : shown_(shown) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                shown_->append(watched->objectName());
            return false;
        }

    private:
        QStringList* shown_;
    } order(&shown);
    // The filter writes down object names, so both windows need one before they are shown.
    shadow->setObjectName("shadow");
    window->setObjectName("window");
    shadow->installEventFilter(&order);
    window->installEventFilter(&order);
    presenter->Show();
    EXPECT_EQ(shown, QStringList({"shadow", "window"}));
    presenter->Hide();
    EXPECT_FALSE(shadow->isVisible());
    EXPECT_FALSE(window->isVisible());
    QPointer<QWidget> window_alive(window);
    QPointer<QWidget> shadow_alive(shadow);
    presenter.reset();
    EXPECT_TRUE(window_alive.isNull());
    EXPECT_TRUE(shadow_alive.isNull());
}

TEST_F(MainWindowTest, TheMainMenuRunsModallyBelowTheBar)
{
    MainWindow window;
    window.InitializeWindow();
    window.show();
    QObject* ran = nullptr;
    // Steps in where the menu would run modally and wait for the user. It keeps the object that
    // was run, and the 0 it returns serves as the dialog's result.
    test::ScopedModalAnswerer answerer([&](QObject* dialog) {
        ran = dialog;
        return 0;
    });
    emit window.CreateTitleWidget()->ShowMainMenu();
    EXPECT_EQ(ran, window.GetMainMenu());
}

// Role 0 gets the teacher's wizard and role 1 the student's, while roles above 1 get none. The
// page and the main menu are both tried, so the same class name is expected twice.
TEST_F(MainWindowTest, DeviceSettingsRunTheRolesWizardModally)
{
    for (int role : {0, 1, 2, 5}) {
        test::SetRole(role);
        MainWindow window;
        window.InitializeWindow();
        QStringList ran;
        test::ScopedModalAnswerer answerer([&ran](QObject* dialog) {
            ran << dialog->metaObject()->className();
            static_cast<QWidget*>(dialog)->close();
            return 0;
        });
        emit HomePage(window)->DeviceSetting();
        emit window.GetMainMenu()->DeviceSettings();
        const QString wizard =
            role == 0 ? "velqo::TeacherDeviceTestWidget" : "velqo::StudentDeviceTestWidget";
        EXPECT_EQ(ran, role > 1 ? QStringList() : QStringList({wizard, wizard})) << role;
        // Objects given to deleteLater() go only when the event loop handles their deletion, and
        // this test doesn't return to one. Sending those events here clears away one role's
        // wizards before the next role begins.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Builds the picture in memory. The format has to be named because a buffer has no file suffix
// from which Qt could tell it.
QByteArray PngOf(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(MainWindowTest, TheStudentsPhotoArrivesFromThePageAddress)
{
    test::SetRole(1);
    test::HttpStub stub;
    // The picture is 80x40 and thus not square, so the 31x31 expected below shows that it was
    // fitted to the label and not merely copied.
    stub.On("/avatar.png", test::Page(PngOf(QSize(80, 40), Qt::blue), "image/png"));
    MainWindow window;
    window.InitializeWindow();
    auto* bar = qobject_cast<StudentMainWindowTitleWidget*>(window.CreateTitleWidget());
    ASSERT_NE(bar, nullptr);
    // An empty address must not lead to a download; the count of one request at the end covers
    // this.
    emit HomePage(window)->SigProfilePhotoUrl("");
    emit HomePage(window)->SigProfilePhotoUrl(stub.Url("/avatar.png"));
    ASSERT_TRUE(WaitUntil([&] {
        const QPixmap photo = bar->GetProfilePhoto()->pixmap(Qt::ReturnByValue);
        // The middle of the 31x31 photo. As long as no photo has arrived, the pixel is not blue
        // and the wait goes on.
        return photo.toImage().pixelColor(15, 15) == QColor(Qt::blue);
    }));
    EXPECT_EQ(bar->GetProfilePhoto()->pixmap(Qt::ReturnByValue).size(), QSize(31, 31));
    EXPECT_EQ(stub.Requests().size(), 1);
}

TEST_F(MainWindowTest, APhotoForAnotherRoleIsDroppedAndNoneIsIgnored)
{
    MainWindow window;
    window.InitializeWindow();
    window.OnProfilePhoto(nullptr);
    // Made with new because the slot takes ownership; a pixmap on the stack would be freed twice.
    auto* photo = new QPixmap(10, 10);
    window.OnProfilePhoto(photo);  // taken and freed: nothing to show it in
    EXPECT_EQ(qobject_cast<StudentMainWindowTitleWidget*>(window.CreateTitleWidget()), nullptr);
}

}  // namespace
}  // namespace velqo
