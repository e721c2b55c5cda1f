/*
 * Runs the client's home window, from building its widgets for the session's role to ending or
 * restarting the program. Signals from the title bar, menus, home page and backend end in slots
 * here, and many of those slots branch on the role. InitializeWindow has to run before the window
 * is used, since the slots dereference the home page and menu it creates. Entering a lesson passes
 * from a dialog to a detached worker, then through a backend reply to a presenter that replaces
 * this window on screen until the lesson exits. Deleting that presenter is held back while a modal
 * loop still runs.
 */
#include "mirolan/window/main_window.h"

#include "mirolan/window/about_widget.h"
#include "mirolan/window/classroom_enter_widget.h"
#include "mirolan/window/classroom_presenter_factory.h"
#include "mirolan/window/feedback_form_runner.h"
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/main_window_presenter.h"
#include "mirolan/window/main_window_title_widget.h"
#include "mirolan/window/restart_request.h"
#include "mirolan/window/update_check_start.h"

#include "mirolan/classroom/lesson/classroom_presenter.h"

#include "mirolan/devicetest/student_device_test_widget.h"
#include "mirolan/devicetest/teacher_device_test_widget.h"
#include "mirolan/support/feedback_widget.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/session/user_manager.h"

#include "libcomms/detached_workers.h"

#include "libuiparts/center_window.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/main_menu.h"
#include "libuiparts/message_functions.h"
#include "libuiparts/shared_toast.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/modal_hook.h"
#include "libbedrock/path_helpers.h"
#include "libbedrock/safe_name.h"
#include "libbedrock/user_action_da.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <glog/logging.h>

#include <mutex>
#include <system_error>

namespace velqo {

namespace {

const int kStudentRole = 1;
// The teacher is 0 and the technical-support role 5; CreateClassroomEnterWidget uses the two as
// the ends of a range, so renumbering either changes which roles may enter a lesson.
const int kTeacherRole = 0;
const int kTechnicalSupportRole = 5;
const uint kLoggedInElsewhere = 3;
const int kCloseButtonId = 10002;

// Roles other than teacher and student get a null icon.
QIcon RoleWindowIcon(int role)
{
    const QString skins = UiDirectoryManager()->GetSkinsDirPath();
    if (role == kTeacherRole)
        return QIcon(skins + QStringLiteral("/default/LoginForm/logo.png"));
    if (role == kStudentRole)
        return QIcon(skins + QStringLiteral("/default/LoginForm/stu/logo.ico"));
    return QIcon();
}

// Qt returns no primary screen when none is attached; the preferred size then stands in, so
// FixedSizeFor yields exactly 1069 x 605.
QSize AvailableScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize()
                  : QSize(MainWindow::kPreferredWidth, MainWindow::kPreferredHeight);
}

// What the home page's feedback form takes.
constexpr int kPageFeedbackLimit = 140;

}  // namespace

// Shared by the window and its entering workers through a shared_ptr, so it outlives whichever
// goes first. The mutex guards the pointer: a worker must hold it from the null check until it has
// finished using the window.
struct MainWindow::WorkerTarget {
    std::mutex mutex;
    MainWindow* window = nullptr;
};

MainWindow::MainWindow(QWidget* parent)
    : ShadowMoveWidget(parent), worker_target_(std::make_shared<WorkerTarget>())
{
    worker_target_->window = this;
}

MainWindow::~MainWindow()
{
    {
        // Waits for a worker that is just emitting through the window, then clears the pointer, so
        // workers that fail later find null and stay silent. The inner scope releases the lock
        // before the presenter is deleted.
        std::lock_guard<std::mutex> lock(worker_target_->mutex);
        worker_target_->window = nullptr;
    }
    delete classroom_presenter_;
}

// Takes the smaller value per dimension: 1920 x 1040 available gives 1069 x 605, while 1024 x 560
// gives 1024 x 560. Width and height are cut independently, so the proportions may change.
QSize MainWindow::FixedSizeFor(const QSize& available)
{
    return QSize(std::min(available.width(), kPreferredWidth),
                 std::min(available.height(), kPreferredHeight));
}

QString MainWindow::StartPageAddress(int role)
{
    // A file URL, so that the web view loads the page with its query.
    const QString page =
        QCoreApplication::applicationDirPath() + QStringLiteral("/html/chromium/loading/loading.html");
    QString address = QUrl::fromLocalFile(page).toString();
    // The query is appended to the finished URL text. Put into the local path before the
    // conversion, the question mark would be encoded as part of the file name.
    if (role == kStudentRole)
        address += QStringLiteral("?role=student");
    return address;
}

// The channel id passes through MakeSafeName because it becomes a single file name under the
// record directory. UploadRecordFile stores the result, as the same path is needed again for the
// deletion.
QString MainWindow::RecordFilePath(const std::string& comm_channel_id)
{
    return QString::fromStdWString(GetRecordFileDirectory()) + QLatin1Char('/') +
           MakeSafeName(QString::fromStdString(comm_channel_id)) + QStringLiteral(".db");
}

int MainWindow::Role() const
{
    return UserManager::GetInstance()->GetRole();
}

// The order matters: each Connect call dereferences the widget made just before it, and
// BuildLayout needs both the bar and the home page. The role is read here to pick icon, bar and
// start page, and these are not rebuilt if it changes later.
bool MainWindow::InitializeWindow()
{
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Mirolan"));
    setWindowIcon(RoleWindowIcon(Role()));
    setMouseTracking(true);
    setFocus();
    setFixedSize(FixedSizeFor(AvailableScreenSize()));
    // Made before the first show, because showEvent starts it only if it exists.
    delayed_show_timer_ = new QTimer(this);
    delayed_show_timer_->setSingleShot(true);
    connect(delayed_show_timer_, &QTimer::timeout, this, &MainWindow::OnDelayShowTimeOut);
    CreateTitleWidget();
    title_->setMouseTracking(true);
    ConnectTitleBar();
    main_menu_ = std::make_unique<MainMenu>();
    ConnectMainMenu();
    // The returned pointer is ignored here, so an override of this virtual method has to fill
    // home_page_ itself; the next line dereferences it.
    CreateHomePageWidget();
    home_page_->setMouseTracking(true);
    ConnectHomePage();
    ConnectDownloads();
    ConnectSession();
    BuildLayout();
    setAccessibleName(QStringLiteral("Mirolan_MainWindow"));
    return true;
}

void MainWindow::ConnectTitleBar()
{
    connect(title_, &TitleWidget::RefreshCurrentWebPage, this, &MainWindow::OnRefreshCurrentWebPage);
    connect(title_, &TitleWidget::ShowMainMenu, this, &MainWindow::OnShowMainMenu);
    connect(title_, &TitleWidget::WindowDoubleClickEvent, this, &MainWindow::OnMaximizeWidget);
    connect(title_, &TitleWidget::MinimizeWidget, this, &MainWindow::OnMinimizeWidget);
    connect(title_, &TitleWidget::MaximizeWidget, this, &MainWindow::OnMaximizeWidget);
    connect(title_, &TitleWidget::CloseWidget, this, &MainWindow::OnCloseWidget);
    // The other bars have no such entries.
    auto* student = qobject_cast<StudentMainWindowTitleWidget*>(title_);
    if (!student)
        return;
    connect(student, &StudentMainWindowTitleWidget::FeedbackMenu, this, &MainWindow::OnFeedbackMenuItem);
    connect(student, &StudentMainWindowTitleWidget::AboutMenu, this, &MainWindow::OnAboutMenuItem);
    connect(student, &StudentMainWindowTitleWidget::LogOutMenu, this, &MainWindow::OnLogOutMenuItem);
    connect(student, &StudentMainWindowTitleWidget::QuestionBank, this, &MainWindow::OnQuestionBank);
    connect(student, &StudentMainWindowTitleWidget::UserHelp, this, &MainWindow::OnUserHelp);
    connect(student, &StudentMainWindowTitleWidget::MouseRelease, this, &MainWindow::OnMouseRelease);
}

void MainWindow::ConnectMainMenu()
{
    MainMenu* menu = main_menu_.get();
    connect(menu, &MainMenu::DeviceSettings, this, &MainWindow::OnMainMenuDeviceSettings);
    connect(menu, &MainMenu::Update, this, &MainWindow::OnMainMenuUpdate);
    connect(menu, &MainMenu::Signout, this, &MainWindow::OnMainMenuSignout);
    connect(menu, &MainMenu::OnlineHelp, this, &MainWindow::OnMainMenuOnlineHelp);
    connect(menu, &MainMenu::OfficalHome, this, &MainWindow::OnMainMenuOfficalHome);
    connect(menu, &MainMenu::Feedback, this, &MainWindow::OnMainMenuFeedback);
    connect(menu, &MainMenu::AboutUs, this, &MainWindow::OnMainMenuAboutUs);
}

void MainWindow::ConnectHomePage()
{
    connect(home_page_, &HomePageWebWidget::Signout, this, &MainWindow::OnSignout);
    connect(home_page_, &HomePageWebWidget::reSignIn, this, &MainWindow::OnReSignIn);
    connect(home_page_, &HomePageWebWidget::DeviceSetting, this, &MainWindow::OnDeviceSetting);
    connect(home_page_, &HomePageWebWidget::sigUploadRecordFile, this, &MainWindow::UploadRecordFile);
    connect(home_page_, &HomePageWebWidget::SigEnterClassroom, this, &MainWindow::OnEnterClassroom);
    connect(home_page_, &HomePageWebWidget::SigAbout, this, &MainWindow::OnShowAbout);
    connect(home_page_, &HomePageWebWidget::SigFeedback, this, &MainWindow::OnShowFeedback);
    connect(home_page_, &HomePageWebWidget::SigProfilePhotoUrl, this, &MainWindow::OnProfilePhotoUrl);
    // Goes straight to the backend; this window takes no part in preloading.
    connect(home_page_, &HomePageWebWidget::SigPreloadCourseware, BackendServer::GetInstance(),
            &BackendServer::PreloadCourseware);
}

void MainWindow::ConnectSession()
{
    BackendServer* facade = BackendServer::GetInstance();
    // Queued, so the handler, which opens a blocking notice and then restarts the client, runs
    // from this window's event loop and not inside the emitter's call.
    connect(UserManager::GetInstance(), &UserManager::SigHeartBeatState, this,
            &MainWindow::OnSignoutByRemoteLogin, Qt::QueuedConnection);
    connect(facade, &BackendServer::SigReqUploadRecordFile, this, &MainWindow::OnUploadRecordFileState);
    // Both comment replies simply reload the page, queued so that the reload starts after the
    // backend's emit has returned.
    connect(facade, &BackendServer::SigReqTeacherCommentRet, this, &MainWindow::OnRefreshCurrentWebPage,
            Qt::QueuedConnection);
    connect(facade, &BackendServer::SigReqStudentCommentRet, this, &MainWindow::OnRefreshCurrentWebPage,
            Qt::QueuedConnection);
    connect(facade, &BackendServer::SigReqUserAvatarRet, this, &MainWindow::OnProfilePhoto);
}

// The title bar is created without a parent; setLayout makes this window the parent of the widgets
// in the layout, and so their owner.
void MainWindow::BuildLayout()
{
    auto* inner = new QVBoxLayout();
    inner->addWidget(home_page_);
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    auto* outer = new QVBoxLayout();
    outer->addWidget(title_);
    outer->addLayout(inner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setLayout(outer);
}

TitleWidget* MainWindow::CreateTitleWidget()
{
    if (!title_) {
        if (Role() == kStudentRole)
            title_ = new StudentMainWindowTitleWidget();
        else
            title_ = new MainWindowTitleWidget();
    }
    return title_;
}

// The result can be null, which ShowClassRoomWidget checks before it hides this window. While a
// presenter is stored, the same one is returned.
ClassroomPresenter* MainWindow::CreateClassroomPresenter()
{
    if (!classroom_presenter_)
        classroom_presenter_ = CreateRoleClassroomPresenter(Role());
    return classroom_presenter_;
}

// The student's role, 1, lies inside the range 0 to 5 and must be tested first. So 0 and 2 to 5
// get the teacher's dialog, 1 the student's, and a value such as 6 or -1 null. The caller owns the
// result; OnEnterClassroom deletes it when the dialog ends, ahead of its parent.
ClassroomEnterWidget* MainWindow::CreateClassroomEnterWidget()
{
    if (Role() == kStudentRole)
        return new StudentClassroomEnterWidget(this);
    // The staff roles enter the way the teacher does; their lesson is the
    // technical-support one.
    if (Role() >= kTeacherRole && Role() <= kTechnicalSupportRole)
        return new ClassroomEnterWidget(this);
    return nullptr;
}

HomePageWebWidget* MainWindow::CreateHomePageWidget()
{
    if (!home_page_)
        home_page_ = new HomePageWebWidget(this, StartPageAddress(Role()));
    return home_page_;
}

void MainWindow::showWidget()
{
    // Also undoes a minimised or maximised state, and shows the window again after a lesson has
    // hidden it.
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::ActivateWithShadow()
{
    if (dropShadowWindow()) {
        ActiveCurrentWindow();
        return;
    }
    activateWindow();
    raise();
}

QString MainWindow::ForcedOfflineNotice()
{
    return QStringLiteral(
        "您的账号在另一地点登录了，您已被迫下线。\n如果这不是您本人呢的操作，那么您的密码很可能已泄露。\n"
        "建议您修改密码。");
}

void MainWindow::iconIsActived(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        showWidget();
}

void MainWindow::OnMinimizeWidget()
{
    showMinimized();
}

void MainWindow::OnMaximizeWidget()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWindow::OnMouseRelease()
{
    // Ends a drag that the press on the bar began in the base class.
    QCoreApplication::postEvent(this, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(pos()),
                                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    // A maximised window cannot be dragged.
    if (!isMaximized())
        ShadowMoveWidget::mousePressEvent(event);
}

// Centres the window and starts the resize timer on the first show that is not maximised. A
// maximised show returns early with the flag still set, so the work is left for a later normal
// show.
void MainWindow::showEvent(QShowEvent* event)
{
    ShadowMoveWidget::showEvent(event);
    if (!first_show_pending_ || isMaximized())
        return;
    if (delayed_show_timer_)
        delayed_show_timer_->start(delayed_show_ms_);
    CenterWindow(this);
    if (QWidget* shadow = dropShadowWindow())
        CenterWindow(shadow);
    first_show_pending_ = false;
}

// Forces one real resize: 1069 x 605 becomes 1070 x 605 and then returns to its former size.
// Setting the same size directly would cause no resize.
void MainWindow::OnDelayShowTimeOut()
{
    const QSize former = size();
    setFixedSize(former.width() + 1, former.height());
    update();
    setFixedSize(former);
    update();
    // The slot runs inside the timer's own timeout signal, so the timer is deleted later from the
    // event loop. The pointer is cleared at once because showEvent tests it.
    if (delayed_show_timer_)
        delayed_show_timer_->deleteLater();
    delayed_show_timer_ = nullptr;
}

void MainWindow::changeEvent(QEvent* event)
{
    // The bar shows the state; the base handling is left out on purpose.
    if (title_)
        title_->changeEvent(event);
}

void MainWindow::OnRefreshCurrentWebPage()
{
    home_page_->refreshHomePage();
}

void MainWindow::OnShowMainMenu()
{
    MainMenu* menu = main_menu_.get();
    // The menu opens at a fixed distance from the right edge: at a width of 1069 its left corner
    // is at x 928, y 33, converted to screen coordinates for exec.
    const QPoint at = mapToGlobal(QPoint(width() - 141, 33));
    ModalHook::Run(menu, [menu, at] {
        menu->exec(at);
        return 0;
    });
}

void MainWindow::OnQuestionBank()
{
    home_page_->NotifyTipNull();
}

void MainWindow::OnUserHelp()
{
    home_page_->NotifyHelp();
}

void MainWindow::OnFeedbackMenuItem()
{
    OnShowFeedback();
}

void MainWindow::OnAboutMenuItem()
{
    OnShowAbout();
}

void MainWindow::OnDeviceSetting()
{
    // The wizard deletes itself when it closes.
    DeviceTestWidgetEx* wizard = nullptr;
    // Other roles have no wizard and return early, so the page is not notified for them either.
    if (Role() == kTeacherRole)
        wizard = new TeacherDeviceTestWidget(nullptr);
    else if (Role() == kStudentRole)
        wizard = new StudentDeviceTestWidget(nullptr);
    if (!wizard)
        return;
    wizard->ShowWidget(true);
    home_page_->NotifyNavSelected();
}

// The dialog is destroyed as soon as exec returns; roles other than teacher and student see
// nothing. OnMainMenuAboutUs differs in showing the plain dialog for whatever role, without a
// parent.
void MainWindow::OnShowAbout()
{
    std::unique_ptr<AboutWidget> about;
    if (Role() == kTeacherRole)
        about = std::make_unique<AboutWidget>(this);
    else if (Role() == kStudentRole)
        about = std::make_unique<StudentAboutWidget>(this);
    if (about)
        ModalHook::Run(about.get(), [&about] { return about->exec(); });
}

// The teacher's form gets the limit of 140 and the student's is a class of its own, while other
// roles get none.
void MainWindow::OnShowFeedback()
{
    if (Role() == kTeacherRole)
        FeedbackFormRunner::Run(new FeedbackWidget(this, kPageFeedbackLimit));
    else if (Role() == kStudentRole)
        FeedbackFormRunner::Run(new StudentAdviseFeedbackWidget(this));
}

void MainWindow::OnMainMenuDeviceSettings()
{
    OnDeviceSetting();
}

void MainWindow::OnMainMenuUpdate()
{
    StartUpdateCheck(QCoreApplication::applicationDirPath());
}

void MainWindow::OnMainMenuSignout()
{
    OnSignout(true);
}

void MainWindow::OnMainMenuOnlineHelp()
{
    QDesktopServices::openUrl(MainMenu::OfficialSiteUrl());
}

void MainWindow::OnMainMenuOfficalHome()
{
    QDesktopServices::openUrl(MainMenu::OfficialSiteUrl());
}

void MainWindow::OnMainMenuFeedback()
{
    // The menus offer the form without a limit, whatever the role.
    FeedbackFormRunner::Run(new FeedbackWidget(nullptr, 0));
}

void MainWindow::OnMainMenuAboutUs()
{
    AboutWidget about(nullptr);
    ModalHook::Run(&about, [&about] { return about.exec(); });
}

void MainWindow::OnTrayMenuDeviceSettings()
{
    OnDeviceSetting();
}

void MainWindow::OnTrayMenuUpdate()
{
    OnMainMenuUpdate();
}

void MainWindow::OnTrayMenuFeedback()
{
    OnMainMenuFeedback();
}

void MainWindow::OnTrayMenuAboutUs()
{
    OnMainMenuAboutUs();
}

void MainWindow::OnTrayMenuSignout()
{
    OnSignout(true);
}

void MainWindow::OnProfilePhotoUrl(QString url)
{
    // Without an address there is nothing to fetch. Otherwise the picture comes back through
    // SigReqUserAvatarRet to OnProfilePhoto.
    if (url.isEmpty())
        return;
    BackendServer::GetInstance()->ReqUserAvatar(url.toStdString(), true);
}

// This slot takes ownership of the pixmap and deletes it even when the bar has no place for a
// photo. Another receiver of the same signal must therefore not keep or delete the pointer.
void MainWindow::OnProfilePhoto(QPixmap* pixmap)
{
    if (!pixmap)
        return;
    if (auto* student = qobject_cast<StudentMainWindowTitleWidget*>(title_))
        student->SetProfilePhoto(*pixmap);
    delete pixmap;
}

// The dialog emits SigRetry for an attempt, OnRetryEnterClassroom starts it on a worker, and the
// outcome returns to the dialog through SigEnterClassroom. The connections exist only for the time
// of the dialog, so a reply is handled just while one is open.
void MainWindow::OnEnterClassroom(QString course_id)
{
    std::unique_ptr<ClassroomEnterWidget> dialog(CreateClassroomEnterWidget());
    if (!dialog)
        return;
    dialog->SetEnterDelay(enter_delay_ms_);
    dialog->SetCourseId(course_id);
    // The handles are kept so that exactly these connections can be cut afterwards. Where
    // UniqueConnection finds one already made, it returns an invalid handle, and disconnecting
    // that does nothing.
    const QMetaObject::Connection links[] = {
        connect(BackendServer::GetInstance(), &BackendServer::SigReqEnterCourseRoomRet, this,
                &MainWindow::OnEnterClassroomRet, Qt::UniqueConnection),
        connect(this, &MainWindow::SigEnterClassroom, dialog.get(), &ClassroomEnterWidget::OnEnterResult,
                Qt::UniqueConnection),
        connect(dialog.get(), &ClassroomEnterWidget::SigRetry, this, &MainWindow::OnRetryEnterClassroom,
                Qt::UniqueConnection),
    };
    ClassroomEnterWidget* shown = dialog.get();
    ModalHook::Run(shown, [shown] { return shown->exec(); });
    // Late replies and failures of passes still running reach nothing now.
    for (const QMetaObject::Connection& link : links)
        disconnect(link);
}

// The worker captures the shared target, a copy of the id and the backend, but not this window,
// which may be gone before it finishes. Success is not reported here: the reply to
// ReqEnterCourseRoom arrives in OnEnterClassroomRet.
void MainWindow::OnRetryEnterClassroom(QString course_id)
{
    LOG(INFO) << "MainWindow::OnRetryEnterClassroom() course_id: " << course_id.toStdString();
    auto pass = [target = worker_target_, course = course_id.toStdString(),
                 facade = BackendServer::GetInstance()] {
        if (facade->FetchCourseInfo(course)) {
            facade->ReqEnterCourseRoom(course, 0, true);
            return;
        }
        // Held across the emit, so the destructor cannot pass its own lock meanwhile. The dialog
        // lives in another thread than this emitter, so Qt queues its slot and the lock is not
        // held while the slot runs.
        std::lock_guard<std::mutex> lock(target->mutex);
        if (target->window)
            emit target->window->SigEnterClassroom(false);
    };
    // Starting a thread can fail for lack of system resources. The failure is then reported like a
    // failed attempt, since no worker exists to do so and the dialog would go on waiting.
    try {
        DetachedWorkers::Instance().Start(std::move(pass));
    } catch (const std::system_error& error) {
        LOG(WARNING) << "MainWindow::OnRetryEnterClassroom() no worker: " << error.what();
        emit SigEnterClassroom(false);
    }
}

void MainWindow::OnEnterClassroomRet(EnterCourseRoomResponse response)
{
    // The dialog hears the result first, before ShowClassRoomWidget hides this window.
    emit SigEnterClassroom(!response.hasError);
    if (!response.hasError)
        ShowClassRoomWidget(response);
}

// Starts the lesson in three steps: let the previous presenter go, make the new one, then swap it
// for this window. The response is taken by value because a waiting start carries a copy in its
// timer.
void MainWindow::ShowClassRoomWidget(EnterCourseRoomResponse response)
{
    // A second success of an earlier pass finds the lesson already starting.
    if (classroom_presenter_)
        return;
    // The lesson before may still wait in a box or a blocking call of one
    // of its handlers (this reply may come inside that loop): it goes
    // first, once the loop has returned, and this one starts after.
    if (closing_presenter_ && ModalHook::Running() > 0) {
        // Looks again every 20 ms from the event loop, which lets the older loop unwind instead of
        // blocking it. With this window as context, a pending retry is dropped if the window is
        // destroyed.
        QTimer::singleShot(kClosingLessonRetryMs, this, [this, response] { ShowClassRoomWidget(response); });
        return;
    }
    // The QPointer is null if the presenter is already gone, and deleting null does nothing.
    delete closing_presenter_.data();
    ClassroomPresenter* presenter = CreateClassroomPresenter();
    if (!presenter)
        return;
    hide();
    // The presenter is the timer's context, so a lesson deleted within the delay, 500 ms by
    // default, is not shown. The timer cannot fire before control returns to the event loop, so
    // connecting SigExit afterwards is early enough.
    QTimer::singleShot(lesson_start_delay_ms_, presenter, &ClassroomPresenter::ShowClassroom);
    connect(presenter, &ClassroomPresenter::SigExit, this, &MainWindow::OnClassroomClosed,
            Qt::UniqueConnection);
}

// Ends a lesson that closed by itself and brings the home window back. EndLesson is the
// counterpart when this window closes the lesson, and it skips that return.
void MainWindow::OnClassroomClosed()
{
    // The signal comes from inside the classroom's own close handling, maybe
    // under one of its boxes: the presenter and its window go once that and
    // every box of the lesson have returned.
    if (classroom_presenter_)
        ModalHook::DeleteAfterModalRuns(classroom_presenter_);
    closing_presenter_ = classroom_presenter_;
    classroom_presenter_ = nullptr;
    showWidget();
    home_page_->refreshHomePage();
    home_page_->refreshHomePage();
}

void MainWindow::OnCloseWidget()
{
    UserActionDA::GetDAInstance(std::string(), std::string())
        .CreateDAPacket(UserActionDA::ButtonAction(0), UserActionDA::ButtonID(kCloseButtonId), QString(),
                        false);
    // The flag is false from UploadRecordFile until OnUploadRecordFileState reports an outcome,
    // good or bad, so the close button cannot cut off an upload.
    if (!closing_allowed_) {
        transientInformation(this, QStringLiteral("录制文件正在上传请稍后关闭！"), QString(), 2);
        return;
    }
    if (classroom_presenter_) {
        // Anything but Yes leaves both lesson and window as they are. The lesson is ended only
        // after the answer, before the page and window close.
        if (showQuestion(this, QStringLiteral("正在上课中,确定要退出程序吗？"), QString(), QString(),
                         Role()) != QMessageBox::Yes)
            return;
        EndLesson();
    } else if (showQuestion(this, QStringLiteral("确定要退出吗？"), QString(), QString(), Role()) !=
               QMessageBox::Yes) {
        return;
    }
    // The last window closing ends the run.
    home_page_->close();
    close();
}

// Needed before this window closes the view itself: a SigExit reaching OnClassroomClosed would
// show and refresh the home window in the middle of quitting.
void MainWindow::DetachLesson()
{
    if (classroom_presenter_)
        disconnect(classroom_presenter_, &ClassroomPresenter::SigExit, this, &MainWindow::OnClassroomClosed);
}

// Expects a running lesson, as the presenter is used without a null check. Disconnecting comes
// first, then closing the view, then deletion.
void MainWindow::EndLesson()
{
    DetachLesson();
    classroom_presenter_->CloseView();
    // Inside a box of the lesson the presenter goes once that box returns.
    if (ModalHook::Running() == 0)
        delete classroom_presenter_;
    else
        ModalHook::DeleteAfterModalRuns(classroom_presenter_);
    // Cleared so that the destructor does not delete the presenter a second time.
    classroom_presenter_ = nullptr;
}

void MainWindow::OnLogOutMenuItem()
{
    if (showQuestion(nullptr, QStringLiteral("确定要退出登录吗？"), QString(), QString(), Role()) ==
        QMessageBox::Yes)
        SignOutAndRestart();
}

void MainWindow::OnReSignIn(uint)
{
    SignOutAndRestart();
}

// The restart depends on the window's presenter being a MainWindowPresenter. With another
// presenter or none, the page and window just close.
void MainWindow::SignOutAndRestart()
{
    home_page_->close();
    close();
    if (qobject_cast<MainWindowPresenter*>(GetPresenter()))
        RestartRequest::Run();
}

// A false argument is ignored entirely: no question and no sign-out. Unlike SignOutAndRestart, a
// Yes asks for the restart without closing the page or window here.
void MainWindow::OnSignout(bool msgbox)
{
    if (!msgbox)
        return;
    if (showQuestion(nullptr, QStringLiteral("确定要注销吗？"), QString(), QString(), Role()) ==
        QMessageBox::Yes)
        RestartRequest::Run();
}

void MainWindow::OnSignoutByRemoteLogin(uint value)
{
    // A second notice while the first is up would stack another restart.
    if (value != kLoggedInElsewhere || remote_login_notice_open_)
        return;
    // Set before the notice opens, because its event loop can deliver further heartbeat states. It
    // is not reset, as the slot ends in a restart.
    remote_login_notice_open_ = true;
    QWidget* parent = this;
    // During a lesson this window is hidden, so the notice belongs to the lesson's view. The
    // channels are left before the notice blocks, not after the user has answered it.
    if (classroom_presenter_) {
        parent = classroom_presenter_->GetView();
        classroom_presenter_->LeaveClassroomChannels();
    }
    showInformation(parent, QStringLiteral("账号在异地登录"), QString(), true, Role());
    // Checked again because the lesson may have ended while the notice was open. Detaching first
    // keeps OnClassroomClosed from showing the home window just before the restart.
    if (classroom_presenter_) {
        DetachLesson();
        classroom_presenter_->CloseView();
    }
    close();
    RestartRequest::Run();
}

void MainWindow::UploadRecordFile()
{
    // Blocks the close button until the result arrives. The path is stored before the request goes
    // out, so the result slot knows which file to delete.
    closing_allowed_ = false;
    ClassRoomModuleInfo classroom;
    UserManager::GetInstance()->GetClassRoomModuleInfo(classroom);
    uploading_record_file_ = RecordFilePath(classroom.commChannelId_);
    BackendServer::GetInstance()->ReqUploadRecordFile(uploading_record_file_.toStdString(),
                                                      classroom.course_.courseUuid, true);
}

// On failure the local file stays on disk and only the stored path is dropped. Clearing the path
// means a further result without a new upload deletes nothing.
void MainWindow::OnUploadRecordFileState(bool upload_failed)
{
    closing_allowed_ = true;
    // Only the file this window sent goes, and only once it is stored.
    if (!upload_failed && !uploading_record_file_.isEmpty())
        QFile::remove(uploading_record_file_);
    uploading_record_file_.clear();
}

void MainWindow::OnCopyDataWord(quint64 word)
{
    // The notice has no parent, so it does not hang on this window, which is hidden during a
    // lesson.
    if (word == kAlreadyNewestWord)
        showInformation(nullptr, QStringLiteral("当前客户端已经是最新版本"), QString(), true, Role());
}

}  // namespace velqo
