#include "mirolan/app/mirolan_application_ex.h"

#include "mirolan/app/av_engines.h"
#include "mirolan/app/copy_data_receiver.h"
#include "mirolan/app/mirolan_config.h"
#include "mirolan/app/single_application.h"
#include "mirolan/app/socket_reply.h"
#include "mirolan/app/startup_services.h"
#include "mirolan/app/url_launch_params.h"
#include "mirolan/app/url_scheme.h"
#include "mirolan/app/window_compositing.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/devicetest/stored_device_test_result.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/session/user_action_start.h"
#include "mirolan/session/device_test_result_source.h"
#include "mirolan/session/get_system_info_thread.h"
#include "mirolan/session/local_server_closer.h"
#include "mirolan/session/login_presenter.h"
#include "mirolan/session/user_manager.h"
#include "mirolan/window/classroom_enter_widget.h"
#include "mirolan/window/classroom_presenter_factory.h"
#include "mirolan/window/course_widget.h"
#include "mirolan/window/main_window.h"
#include "mirolan/window/main_window_presenter.h"
#include "mirolan/window/restart_request.h"

#include "libbedrock/application_config.h"
#include "libbedrock/detached_start.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/modal_hook.h"
#include "libbedrock/program_names.h"
#include "libuiparts/message_functions.h"
#include "libuiparts/shared_toast.h"
#include "platform/cefview/qcef_view.h"

#include <QDir>
#include <QFile>

#include <glog/logging.h>

#include <exception>
#include <unistd.h>

namespace velqo {

const char MirolanApplicationEx::kMissingFilesText[] = "缺少必要的文件，请卸载后重新安装。";
const char MirolanApplicationEx::kAlreadyRunningText[] = "已经有一个程序在运行了";
const char MirolanApplicationEx::kUnknownRoleText[] = "配置文件中的用户角色无效，请卸载后重新安装。";

namespace {

MirolanApplicationEx* g_instance = nullptr;

// QApplication keeps a reference to the argument count for its whole life,
// which is longer than the application object's.
int& KeptArgumentCount()
{
    static int count = 0;
    return count;
}

// The home page is a web view: its engine cannot run its sandbox as root.
// The OpenGL context it shares with the windows is made with the first page
// (asked for here, the application object would make it at start-up and
// load OpenGL for the login window). Every page the client shows is
// its own (the backend's home page, the lesson's local chat page, the
// courseware page): one renderer process holds them all instead of one
// each, which during a lesson held as much again as the lesson's own.
void PrepareWebPages()
{
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--renderer-process-limit"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --renderer-process-limit=1").trimmed());
}

// Made when the first page is (the home page, after the login), not at
// start-up: the engine is loaded and starts its processes then, and the
// compositing probe loads OpenGL, none of which the login window needs. The
// web views' cookies, storage and cache stay with the rest of the user's
// data, so clients with different data folders never share them.
void PrepareWebEngineForTheFirstPage()
{
    QCefView::SetEngineDataFolder(DirectoryManagerImpl().GetUserDataDirPath() + QStringLiteral("/webengine"));
    QCefView::SetEngineSetup([] { ChooseWindowCompositing(); });
}

// GStreamer keeps its plugin registry in the user's cache folder unless told
// otherwise; the client writes only below its per-user root.
void KeepMediaRegistryWithUserData()
{
    if (qEnvironmentVariableIsSet("GST_REGISTRY"))
        return;
    const QString folder = DirectoryManagerImpl().GetUserDataDirPath() + QStringLiteral("/gstreamer");
    QDir().mkpath(folder);
    qputenv("GST_REGISTRY", QFile::encodeName(folder + QStringLiteral("/registry.bin")));
}

}  // namespace

MirolanApplicationEx::MirolanApplicationEx(int argc, char** argv) : MirolanApplication(argc, argv)
{
    if (!g_instance)
        g_instance = this;
}

MirolanApplicationEx::~MirolanApplicationEx()
{
    // The single-instance server goes now; the Qt application object stays.
    CloseLocalServer();
    if (g_instance == this)
        g_instance = nullptr;
}

MirolanApplicationEx* MirolanApplicationEx::GetInstance(int argc, char** argv)
{
    if (!g_instance)
        new MirolanApplicationEx(argc, argv);
    return g_instance;
}

bool MirolanApplicationEx::CreateApp()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    PrepareWebPages();
    ChooseWindowFlush();
    DrawFirstWindowsWithoutOpenGl();
    KeptArgumentCount() = Argc();
    single_ = new SingleApplication(KeptArgumentCount(), Argv());
    QCoreApplication::setOrganizationName(QLatin1String(program_names::kOrganizationName));
    QCoreApplication::setApplicationName(QLatin1String(program_names::kApplicationName));
    PrepareWebEngineForTheFirstPage();
    KeepMediaRegistryWithUserData();
    single_->NotifyRunningInstance();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);

    int role = -1;
    if (!Mirolan::GetInstance()->Load(role)) {
        LOG(ERROR) << "start-up: " << GetConfigFilePath() << " is missing or does not parse";
        showError(nullptr, QString::fromUtf8(kMissingFilesText), 0);
        return false;
    }
    // Every window is chosen by the role: without a known one there is none.
    if (!IsClientRole(role)) {
        LOG(ERROR) << "start-up: role " << role << " of " << GetConfigFilePath() << " is not a client role";
        showError(nullptr, QString::fromUtf8(kUnknownRoleText), 0);
        return false;
    }
    if (single_->IsRunning()) {
        LOG(INFO) << "start-up: a client of role " << role << " already runs";
        showInformation(nullptr, QString::fromUtf8(kAlreadyRunningText), QString(), true,
                        GetApplicationRole());
        return false;
    }
    single_->StartListening();
    // Accounts, board records and recordings all live there.
    CheckUserDataFolder();
    // The session store first: the facade reports every reply into it.
    UserManager::GetInstance();
    // The inventory report after a login reads the stored device test.
    DeviceTestResultSource::Install(StoredDeviceTestResult::GetInstance());
    return true;
}

bool MirolanApplicationEx::Run()
{
    // A lesson's courseware button opens the courseware page.
    InstallCoursewareListFactory();
    // The count as Qt left it, after taking out its own options.
    if (IsUrlSchemeLaunch(single_ ? KeptArgumentCount() : Argc(), Argv()))
        return RunFromUrl();
    return RunWithLogin();
}

bool MirolanApplicationEx::RunWithLogin()
{
    creatTransientMessage();
    if (RunLoginDialog() == 1) {
        InitAvEngines();
        StartCoursewareUploadQueue();
        SetExitCode(RunMainWindow());
    }
    login_.reset();
    SetLocalServerCloser(nullptr);
    destroyTransientMessage();
    return true;
}

void ConnectLaunchEntering(ClassroomEnterWidget* dialog, MainWindow* retry_window)
{
    QObject::connect(BackendServer::GetInstance(), &BackendServer::SigReqEnterCourseRoomRet, dialog,
                     &ClassroomEnterWidget::OnEnterRet, Qt::UniqueConnection);
    QObject::connect(dialog, &ClassroomEnterWidget::SigRetry, retry_window,
                     &MainWindow::OnRetryEnterClassroom, Qt::UniqueConnection);
    // A failed lookup shows the failure page, as on the main window's road,
    // instead of leaving the dialog loading for good.
    QObject::connect(retry_window, &MainWindow::SigEnterClassroom, dialog,
                     &ClassroomEnterWidget::OnEnterResult, Qt::UniqueConnection);
}

bool MirolanApplicationEx::RunFromUrl()
{
    creatTransientMessage();
    std::string text;
    if (!DecodeLaunchLink(Argv()[1], &text))
        LOG(ERROR) << "start-up: the launch link is longer than " << kMaxLaunchLinkBytes
                   << " bytes; nothing of it is read";
    const UrlLaunchParams params = ReadUrlLaunchParams(text);
    LOG(INFO) << "start-up: launch link for course " << params.courseUuid << " as " << params.user;

    BackendServer* facade = BackendServer::GetInstance();
    QObject::connect(facade, &BackendServer::SigReqLoginRet, GetSystemInfoThread::GetInstance(),
                     &GetSystemInfoThread::OnLoginResponse,
                     Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
    socket_reply_ = std::make_unique<SocketReply>(this);
    QObject::connect(UserManager::GetInstance(), &UserManager::SigHeartBeatState, socket_reply_.get(),
                     &SocketReply::OnSocketReply);
    // A failed login shows as a failed course lookup on the first attempt;
    // the failure page then says why the login was refused.
    QString refused_login;
    const QMetaObject::Connection login_watch = QObject::connect(
        facade, &BackendServer::SigReqLoginRet, facade, [&refused_login](const LoginResponse& response) {
            if (response.hasError)
                refused_login = QStringLiteral("登录失败：") + QString::fromStdString(response.message);
        });
    facade->ReqLoginHashed(params.user, params.userPwd, params.timestemp, false);
    QObject::disconnect(login_watch);
    // The blocking login has filled the session when it succeeded.
    if (!UserManager::GetInstance()->GetToken().empty())
        StartUserActionLog();
    InitAvEngines();
    UserManager::GetInstance()->SetCourseInfo(BuildLaunchCourseRecord(params));

    auto dialog = std::make_unique<ClassroomEnterWidget>();
    dialog->SetEnterDelay(ClassroomEnterWidget::kDefaultEnterDelayMs);
    dialog->SetCourseId(QString::fromStdString(params.courseUuid));
    dialog->SetFailureReason(refused_login);
    // Only the retry slot of the main window is used; it is never shown.
    auto retry_window = std::make_unique<MainWindow>();
    ConnectLaunchEntering(dialog.get(), retry_window.get());
    ClassroomEnterWidget* shown = dialog.get();
    const int entered = ModalHook::Run(shown, [shown] { return shown->exec(); });
    // Logged in elsewhere while the dialog ran: the enter reply may still
    // have come, but the session is no longer this process's.
    if (socket_reply_->Revoked())
        LOG(INFO) << "start-up: the session was taken over; no classroom is opened";
    else if (entered == ClassroomEnterWidget::kEnteredResult)
        SetExitCode(RunLaunchedClassroom());
    destroyTransientMessage();
    retry_window.reset();
    dialog.reset();
    return true;
}

int MirolanApplicationEx::RunLaunchedClassroom()
{
    // A link always opens the teacher's classroom.
    std::unique_ptr<ClassroomPresenter> presenter(CreateRoleClassroomPresenter(0));
    if (!presenter)
        return 0;
    presenter->Initialize();
    presenter->ShowClassroom();
    socket_reply_->SetPresenter(presenter.get());
    // The lesson's end ends the run, whatever windows are left.
    QObject::connect(presenter.get(), &ClassroomPresenter::SigExit, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    const int exit_code = QApplication::exec();
    socket_reply_->SetPresenter(nullptr);
    return exit_code;
}

int MirolanApplicationEx::RunLoginDialog()
{
    SetLocalServerCloser([this] { CloseLocalServer(); });
    login_ = std::make_unique<LoginPresenter>();
    login_->Initialize();
    const int result = login_->Exec();
    LOG(INFO) << "start-up: the login dialog ended with " << result;
    return result;
}

void MirolanApplicationEx::StartCoursewareUploadQueue()
{
    // An empty path queues nothing: it makes the queue, which resumes the
    // follow-up uploads the last run left.
    BackendServer::GetInstance()->ReqUploadCourseware(std::string(), true);
}

int MirolanApplicationEx::RunMainWindow()
{
    // Sign-out and the logged-in-elsewhere notice restart through here.
    RestartRequest::SetHandler(&RestartApplication);
    int exit_code = 0;
    {
        MainWindowPresenter presenter;
        presenter.Initialize();
        presenter.Show();
        QMetaObject::Connection words;
        if (auto* window = qobject_cast<MainWindow*>(presenter.GetView()); window && single_)
            words = ReceiveCopyDataWords(single_->Channel(), window);
        exit_code = QApplication::exec();
        QObject::disconnect(words);
    }
    RestartRequest::SetHandler(nullptr);
    return exit_code;
}

void MirolanApplicationEx::Restart()
{
    try {
        CloseLocalServer();
        qint64 pid = 0;
        if (StartDetached(QCoreApplication::applicationFilePath(), {}, QDir::currentPath(), &pid))
            LOG(INFO) << "restart: the new client runs as process " << pid;
        else
            LOG(WARNING) << "restart: the new client did not start";
        QCoreApplication::exit(0);
    } catch (const std::exception& error) {
        LOG(WARNING) << "restart: " << error.what();
    }
}

void MirolanApplicationEx::CloseLocalServer()
{
    if (single_)
        single_->CloseLocalServer();
}

void RestartApplication()
{
    MirolanApplicationEx::GetInstance(0, nullptr)->Restart();
}

}  // namespace velqo
