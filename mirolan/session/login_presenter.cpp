#include "mirolan/session/login_presenter.h"

#include "mirolan/session/get_system_info_thread.h"
#include "mirolan/session/login_model.h"
#include "mirolan/session/login_user_record.h"
#include "mirolan/session/login_widget_ex.h"
#include "mirolan/session/staff_login_widget.h"
#include "mirolan/session/student_login_widget.h"
#include "mirolan/session/user_action_start.h"
#include "mirolan/session/user_manager.h"

#include "mirolan/backend/backend_server.h"

#include "libbedrock/detached_start.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/modal_hook.h"
#include "libbedrock/program_names.h"
#include "libbedrock/time_stamps.h"

#include <QDir>

#include <glog/logging.h>

namespace velqo {

namespace {

constexpr int kRoleTeacher = 0;
constexpr int kRoleStudent = 1;
constexpr int kFirstStaffRole = 2;
constexpr int kLastStaffRole = 5;

bool IsStaffRole(int role)
{
    return role >= kFirstStaffRole && role <= kLastStaffRole;
}

bool StartProgram(const QString& program, const QStringList& arguments, const QString& folder)
{
    return StartDetached(program, arguments, folder);
}

}  // namespace

LoginPresenter::LoginPresenter(std::string config_path)
    : config_path_(config_path.empty() ? LoginModel::DefaultConfigPath() : std::move(config_path)),
      starter_(StartProgram)
{
}

LoginPresenter::~LoginPresenter()
{
    SetView(nullptr);
    SetModel(nullptr);
    view_.reset();
    model_.reset();
}

LoginWidgetEx* LoginPresenter::CreateView()
{
    const int role = UserManager::GetInstance()->GetRole();
    if (role == kRoleTeacher)
        return new LoginWidgetEx;
    if (role == kRoleStudent)
        return new StudentLoginWidget;
    if (IsStaffRole(role))
        return new StaffLoginWidget;
    return nullptr;
}

bool LoginPresenter::Initialize()
{
    view_.reset(CreateView());
    if (view_) {
        view_->InitializeWindow();
        view_->SetPresenter(this);
    } else {
        LOG(ERROR) << "login: role " << UserManager::GetInstance()->GetRole() << " has no login window";
    }
    SetView(view_.get());
    model_ = std::make_unique<LoginModel>(config_path_);
    SetModel(model_.get());
    model_->SetPresenter(this);

    connect(BackendServer::GetInstance(), &BackendServer::SigReqLoginRet, this,
            &LoginPresenter::OnLoginResponse, Qt::QueuedConnection);

    LoginSettings settings;
    const bool settings_read = model_->LoadLoginSettings(settings);
    // The staff window has chosen its role and account from the newest
    // remembered staff account; the configured role would undo that.
    const bool staff_window = qobject_cast<StaffLoginWidget*>(view_.get()) != nullptr;
    if (settings_read && settings.role && !staff_window) {
        UserManager::GetInstance()->SetRole(*settings.role);
        FillRememberedAccount(*settings.role);
    }

    ConnectLoginServices();
    return true;
}

void LoginPresenter::FillRememberedAccount(int role)
{
    MirolanUser user;
    user.usertype = QStringLiteral("%1").arg(role).toStdString();
    if (!view_ || !model_->FindLastUser(user))
        return;
    view_->SetAccount(QString::fromStdString(user.account));
    if (IsPasswordRemembered(user)) {
        view_->SetRememberPassword(true);
        view_->SetPassword(DecodeRememberedPassword(user.password));
    }
}

void LoginPresenter::ConnectLoginServices()
{
    // After the presenter's own connection, so a reply reaches it first.
    connect(BackendServer::GetInstance(), &BackendServer::SigReqLoginRet, GetSystemInfoThread::GetInstance(),
            &GetSystemInfoThread::OnLoginResponse,
            Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
}

int LoginPresenter::Exec()
{
    LoginWidgetEx* view = view_.get();
    if (!view)
        return 0;
    return ModalHook::Run(view, [view] { return view->exec(); });
}

void LoginPresenter::OnLogin(LoginWidgetEx*)
{
    if (!view_)
        return;
    view_->SetLoggingIn(true);
    const LoginInfo info = view_->GetLoginInfo();
    model_->SetAccount(info.account);
    model_->SetPassword(info.password);
    const std::string account = info.account.toStdString();
    const std::string password = info.password.toStdString();
    const int role = UserManager::GetInstance()->GetRole();
    if (role == kRoleTeacher || role == kRoleStudent) {
        BackendServer::GetInstance()->ReqLogin(account, password, true);
    } else if (IsStaffRole(role)) {
        // The session takes the role the user logs in as, so that the
        // remembered row and the session agree with the server.
        if (auto* staff = qobject_cast<StaffLoginWidget*>(view_.get()))
            UserManager::GetInstance()->SetRole(staff->GetSelectedRole());
        BackendServer::GetInstance()->ReqLoginCRM(account, password, GetStaffRoleName().toStdString(), true);
    }
}

QString LoginPresenter::GetStaffRoleName() const
{
    auto* staff = qobject_cast<StaffLoginWidget*>(view_.get());
    if (!staff)
        return QString();
    return UserManager::GetRoleName(staff->GetSelectedRole());
}

void LoginPresenter::OnLoginResponse(LoginResponse response)
{
    // Only the answer to this dialog's own attempt.
    if (!view_ || !view_->IsLoggingIn())
        return;
    view_->SetLoggingIn(false);
    if (response.hasError) {
        view_->ShowLoginFailed();
        view_->ShowErrorMessage(response.code, QString::fromStdString(response.message));
        return;
    }
    view_->ShowLoginSucceeded();
    RememberAccount();
    KeepLoginUser(response.data);
    StartUserActionLog();
    view_->accept();
}

void LoginPresenter::RememberAccount()
{
    const bool remember = view_->IsRememberPassword();
    MirolanUser row;
    row.account = model_->GetAccount().toStdString();
    row.password = EncodeRememberedPassword(model_->GetPassword(), remember);
    row.icon = std::string();
    row.remember = remember ? "1" : "0";
    row.autouser = "0";
    row.usertype = std::to_string(UserManager::GetInstance()->GetRole());
    row.timestamp = GetCurrentTimeStamp();
    model_->SaveUser(row);
}

void LoginPresenter::KeepLoginUser(const LoginResponse::Data& data)
{
    LoginUserRecord* record = GetLoginUserRecord();
    record->token = data.token;
    record->userName = data.userName;
    record->userType = data.userType;
    record->phone = data.phone;
    record->registerIMFlag = data.registerIMFlag;
}

void LoginPresenter::OnForgetPassword()
{
    const QString program = DirectoryManagerImpl().GetApplicationDirPath() + QLatin1Char('/') +
                            QLatin1String(program_names::kWebViewer);
    starter_(program, {model_ ? model_->GetResetPasswordUrl() : QString()}, QDir::currentPath());
}

void LoginPresenter::ShowView()
{
    if (view_)
        view_->show();
}

void LoginPresenter::HideView()
{
    if (view_)
        view_->hide();
}

}  // namespace velqo
