// The login dialog against devserver: the window of each role, the
// remembered account filled in, real logins of every role, refusals, the
// account remembered afterwards, and the reset-password page.

#include "mirolan/session/login_presenter.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/session/get_system_info_thread.h"
#include "mirolan/session/login_model.h"
#include "mirolan/session/login_user_record.h"
#include "mirolan/session/staff_login_widget.h"
#include "mirolan/session/student_login_widget.h"
#include "mirolan/session/user_manager.h"

#include "tests/mirolan/backend/backend_test_support.h"
#include "tests/mirolan/session/login_test_support.h"
#include "tests/support/modal_answerer.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/user_action_da.h"
#include "libcomms/role_type.h"
#include "libuiparts/account_combo_box.h"
#include "libuiparts/image_push_button.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace velqo::test {
namespace {

// Drives LoginPresenter through its real dialog: Open writes a configuration and builds the
// presenter, Type fills the fields, and PressLogin runs the modal dialog until the login is
// accepted or refused. The tests then look at the remembered accounts, the login record, the
// session's role and what reached the server. The role, the accounts and the reporting thread are
// shared by the whole process, so set-up clears the accounts and saves the role, and tear-down
// restores the role and stops the reporting. A window pointer from Open belongs to the current
// presenter and must not be used after that presenter is reset.
class LoginPresenterTest : public BackendTest {
protected:
    void SetUp() override
    {
        ClearRememberedAccounts();
        // Open and the presenter both change the session's role, so the value found here is put
        // back in TearDown.
        role_ = UserManager::GetInstance()->GetRole();
    }
    void TearDown() override
    {
        // The presenter goes first, while the session and the backend it works with are still in
        // place.
        presenter_.reset();
        UserManager::GetInstance()->SetRole(role_);
        StopReportingAfterLogins();
        BackendTest::TearDown();
    }

    // The presenter ties every later login of this binary to the heartbeat
    // and the inventory report; other tests log in on their own and count
    // what reaches the server, so the tie goes and the last report ends.
    static void StopReportingAfterLogins()
    {
        GetSystemInfoThread* report = GetSystemInfoThread::GetInstance();
        // Removes just this one connection; other receivers of the login answer stay connected.
        QObject::disconnect(BackendServer::GetInstance(), &BackendServer::SigReqLoginRet, report,
                            &GetSystemInfoThread::OnLoginResponse);
        // Disconnecting does not withdraw calls that are already queued. They are delivered here,
        // before the wait, so that a run they start is waited for as well and does not leak into a
        // later test.
        QCoreApplication::sendPostedEvents(report, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(UserManager::GetInstance(), QEvent::MetaCall);
        report->wait();
    }

    // A dialog for the role, configured with it.
    LoginWidgetEx* Open(int role, const QByteArray& config = QByteArray())
    {
        UserManager::GetInstance()->SetRole(role);
        // Tests for null, not for empty: leaving the argument out gives the default configuration
        // for the role, while an empty but non-null text would be written as it is.
        const QByteArray text = config.isNull() ? LoginConfig("http://127.0.0.1:9/reset", role) : config;
        // The assignment builds the new presenter before it destroys the previous one. Tests that
        // need the old one gone first call reset themselves.
        presenter_ = std::make_unique<LoginPresenter>(WriteLoginConfig(QStringLiteral("cfg"), text));
        EXPECT_TRUE(presenter_->Initialize());
        return presenter_->View();
    }

    // Runs the dialog: presses login and waits for the answer; Exec's result.
    int PressLogin()
    {
        // Must be in place before Exec, which blocks in the modal dialog; the function given here
        // does the clicking from inside it.
        ScopedModalAnswerer answerer([](QObject* dialog) {
            auto* view = static_cast<LoginWidgetEx*>(dialog);
            view->GetLoginButton()->click();
            // Two ways out: an accepted login sets the result, while a refusal leaves the dialog
            // open and only ends the logging-in state. Waiting for acceptance alone would use up
            // the whole time limit on each refusal.
            WaitUntil([view] { return view->result() == QDialog::Accepted || !view->IsLoggingIn(); }, 10000);
            return view->result();
        });
        return presenter_->Exec();
    }

    // Fills the fields without submitting anything; the login starts with the click in PressLogin.
    static void Type(LoginWidgetEx* view, const std::string& account, const std::string& password,
                     bool remember)
    {
        view->SetAccount(QString::fromStdString(account));
        view->SetPassword(QString::fromStdString(password));
        view->SetRememberPassword(remember);
    }

    std::unique_ptr<LoginPresenter> presenter_;
    int role_ = 0;
};

TEST_F(LoginPresenterTest, EachRoleGetsItsWindow)
{
    // Roles 2 to 5 share the staff window. The values just outside the range, 6 and -1, must give
    // no window.
    const struct {
        int role;
        const char* window;  // nullptr: none
    } cases[] = {{0, "velqo::LoginWidgetEx"},
                 {1, "velqo::StudentLoginWidget"},
                 {2, "velqo::StaffLoginWidget"},
                 {3, "velqo::StaffLoginWidget"},
                 {4, "velqo::StaffLoginWidget"},
                 {5, "velqo::StaffLoginWidget"},
                 {6, nullptr},
                 {-1, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        UserManager::GetInstance()->SetRole(c.role);
        LoginPresenter presenter;
        // The window from CreateView is owned by the test here, not by the presenter.
        std::unique_ptr<LoginWidgetEx> view(presenter.CreateView());
        if (!c.window) {
            EXPECT_EQ(view, nullptr);
            continue;
        }
        ASSERT_NE(view, nullptr);
        // Compares the most derived class name, so a subclass standing in for the plain teacher
        // window would be noticed.
        EXPECT_STREQ(view->metaObject()->className(), c.window);
    }
    // Without a window the dialog ends at once, as closed.
    UserManager::GetInstance()->SetRole(7);
    // The configuration names role 7 too, so initializing cannot replace the session's unsupported
    // role with a usable one.
    LoginPresenter presenter(
        WriteLoginConfig("role7", QByteArray("application : { user : { role = 7; }; };")));
    EXPECT_TRUE(presenter.Initialize());
    EXPECT_EQ(presenter.View(), nullptr);
    EXPECT_EQ(presenter.Exec(), 0);
}

TEST_F(LoginPresenterTest, TheNewestAccountOfTheConfiguredRoleIsFilledIn)
{
    // All three rows hold a stored password, so the flag alone decides whether it is filled in; a
    // value such as "x" counts as off.
    const struct {
        const char* remember;
        bool password_filled;
    } cases[] = {{"1", true}, {"0", false}, {"x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remember);
        ClearRememberedAccounts();
        // An older row of the same role with a different password; picking it would show in both
        // fields.
        Remember("13800000007", EncodeRememberedPassword("old", true), "1", 0, 1000);
        Remember("13800000001", EncodeRememberedPassword("密码pw1", true), c.remember, 0, 2000);
        // The newest row overall, but of the student role, so it must lose to the teacher row with
        // time 2000.
        Remember("13900000002", EncodeRememberedPassword("student123", true), "1", 1, 3000);
        // The session started as a student; the configuration says teacher.
        UserManager::GetInstance()->SetRole(0);
        LoginWidgetEx* view = Open(0);
        EXPECT_EQ(UserManager::GetInstance()->GetRole(), 0);
        EXPECT_EQ(view->GetAccountEdit()->text(), "13800000001");
        EXPECT_EQ(view->IsRememberPassword(), c.password_filled);
        EXPECT_EQ(view->GetPasswordEdit()->text(), c.password_filled ? "密码pw1" : "");
    }
}

TEST_F(LoginPresenterTest, WithoutAConfiguredRoleNothingIsFilledAndTheRoleStays)
{
    // This row matches the session's role. The account field staying empty therefore shows that
    // filling depends on the configured role, not on the session's.
    Remember("13900000002", EncodeRememberedPassword("student123", true), "1", 1, 3000);
    LoginWidgetEx* view = Open(1, QByteArray("application : { login : { resetpwd = \"\"; }; };"));
    EXPECT_EQ(UserManager::GetInstance()->GetRole(), 1);
    EXPECT_EQ(view->GetAccountEdit()->text(), "");
    // A configuration that names another role sets the session's role.
    presenter_.reset();
    // Open first sets the session to role 1; initializing then applies the configured role 0.
    Open(1, LoginConfig("", 0));
    EXPECT_EQ(UserManager::GetInstance()->GetRole(), 0);
}

TEST_F(LoginPresenterTest, EveryRoleLogsInAndItsAccountIsRemembered)
{
    LoginUserRecord* record = GetLoginUserRecord();
    // Relies on the role constants being consecutive from teacher to technical support.
    for (int role = kRoleTeacher; role <= kRoleTechnicalSupport; ++role) {
        SCOPED_TRACE(role);
        ClearRememberedAccounts();
        // Marker values for two fields that a login must leave alone; they are checked again after
        // the dialog has closed.
        record->loginName = "kept";
        record->agoraUid = 77;
        // The counter runs on across logins, so the check below is for one more than this starting
        // value.
        const int logins = GetSystemInfoThread::GetInstance()->SuccessfulLogins();
        LoginWidgetEx* view = Open(role);
        const SeedAccount& account = Seeded(role);
        Type(view, account.account, account.password, true);
        // The staff role name is given only with the staff window; teacher and student windows
        // yield an empty one.
        if (qobject_cast<StaffLoginWidget*>(view))
            EXPECT_EQ(presenter_->GetStaffRoleName(), UserManager::GetRoleName(role));
        else
            EXPECT_EQ(presenter_->GetStaffRoleName(), "");

        ASSERT_EQ(PressLogin(), 1) << view->GetErrorLabel()->text().toStdString();
        EXPECT_FALSE(view->IsLoggingIn());
        const std::vector<MirolanUser> rows = RememberedAccounts();
        // Guards the access to the first row. One row is expected because the table is cleared at
        // the start of each round.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].account, account.account);
        EXPECT_EQ(DecodeRememberedPassword(rows[0].password), QString::fromStdString(account.password));
        EXPECT_EQ(rows[0].remember, "1");
        EXPECT_EQ(rows[0].autouser, "0");
        EXPECT_EQ(rows[0].icon, "");
        EXPECT_EQ(rows[0].usertype, std::to_string(role));

        EXPECT_EQ(record->token, UserManager::GetInstance()->GetToken());
        EXPECT_FALSE(record->token.empty());
        EXPECT_EQ(record->userType, UserManager::GetRoleName(role).toStdString());
        // The account is taken as a phone number for teacher and student only; for the staff roles
        // the field must be empty.
        EXPECT_EQ(record->phone, role <= kRoleStudent ? account.account : "");
        EXPECT_TRUE(record->registerIMFlag);
        EXPECT_EQ(record->loginName, "kept");
        EXPECT_EQ(record->agoraUid, 77u);
        // The heartbeat and inventory start hears of it after the dialog.
        EXPECT_TRUE(
            WaitUntil([&] { return GetSystemInfoThread::GetInstance()->SuccessfulLogins() == logins + 1; }));
        presenter_.reset();
    }
}

// The user-action log is made at the first login of the process, named
// after the real-time uid of the user who logged in, in the user data
// folder: never unnamed, never in the folder the program was started in.
TEST_F(LoginPresenterTest, ALoginNamesTheUserActionLogAfterTheUser)
{
    LoginWidgetEx* view = Open(kRoleStudent);
    Type(view, Seeded(kRoleStudent).account, Seeded(kRoleStudent).password, false);
    ASSERT_EQ(PressLogin(), 1) << view->GetErrorLabel()->text().toStdString();
    // Fetches the log that already exists: the empty arguments do not rename it, as the check of
    // its id below shows.
    const UserActionDA& log = UserActionDA::GetDAInstance(std::string(), std::string());
    // Whichever login of this test program came first: one of the seeded.
    const auto& accounts = SeedData::Accounts();
    // Another test may have logged in first and so named the log, which is why the id is compared
    // with every seeded account and not just the student's.
    EXPECT_TRUE(std::any_of(accounts.begin(), accounts.end(), [&](const SeedAccount& account) {
        return std::to_string(account.agora_uid) == log.UserId();
    })) << log.UserId();
    EXPECT_EQ(log.FileName(), DirectoryManagerImpl().GetUserDataDirPath() + QLatin1Char('/') +
                                  QString::fromStdString(log.UserId()) + QStringLiteral(".json"));
}

TEST_F(LoginPresenterTest, ALoginOpensTheHeartbeatAndReportsTheComputerToTheServer)
{
    const SeedAccount& account = Seeded(kRoleTeacher);
    // The first heartbeat of a new channel, with the session's token.
    const QString beat = QStringLiteral("HEARTBEAT type=2 userMark=%1teacher session=known")
                             .arg(QString::fromStdString(account.account));
    // Server log and submissions can hold entries from earlier logins, so both are compared with
    // counts taken before this one.
    const int beats = Server().Log().count(beat);
    const std::size_t reports = Submissions("device_info").size();
    LoginWidgetEx* view = Open(kRoleTeacher);
    Type(view, account.account, account.password, false);
    ASSERT_EQ(PressLogin(), 1) << view->GetErrorLabel()->text().toStdString();

    EXPECT_TRUE(WaitUntil([&] { return Server().Log().count(beat) == beats + 1; })) << beat.toStdString();
    // Stops the test if no report arrives, because the newest submission is read next and the list
    // could be empty.
    ASSERT_TRUE(WaitUntil([&] { return Submissions("device_info").size() == reports + 1; }));
    const QJsonObject report =
        QJsonDocument::fromJson(QByteArray::fromStdString(Submissions("device_info").back())).object();
    // The report must carry the token of the login just made, which ties it to this session.
    EXPECT_EQ(report.value("token").toString().toStdString(), UserManager::GetInstance()->GetToken());
    EXPECT_EQ(report.value("tabletDevice").toString(), "none");
}

TEST_F(LoginPresenterTest, WithRememberOffTheAccountIsKeptWithoutItsPassword)
{
    LoginWidgetEx* view = Open(kRoleStudent);
    Type(view, Seeded(kRoleStudent).account, Seeded(kRoleStudent).password, false);
    ASSERT_EQ(PressLogin(), 1);
    const std::vector<MirolanUser> rows = RememberedAccounts();
    // The row is written even with remembering off; only the password is left out.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].remember, "0");
    EXPECT_EQ(rows[0].password, "");

    // The next dialog fills the account only.
    presenter_.reset();
    view = Open(kRoleStudent);
    EXPECT_EQ(view->GetAccountEdit()->text(), QString::fromStdString(Seeded(kRoleStudent).account));
    EXPECT_EQ(view->GetPasswordEdit()->text(), "");
}

TEST_F(LoginPresenterTest, RefusalsKeepTheDialogOpenAndStoreNothing)
{
    const struct {
        const char* name;
        int role;
        int account_role;
        // A null password means the seeded one is typed, so the refusal then has to come from the
        // account or the role.
        const char* password;  // nullptr: the right one
        QString text;
    } cases[] = {
        {"wrong password", kRoleTeacher, kRoleTeacher, "wrong", QStringLiteral("密码错误")},
        {"unknown account", kRoleStudent, kRoleStudent, nullptr, QString()},
        {"teacher as student", kRoleStudent, kRoleTeacher, nullptr,
         QStringLiteral("您的账号没有该角色身份，请更换角色!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoginWidgetEx* view = Open(c.role);
        const SeedAccount& account = Seeded(c.account_role);
        // Chosen by the case's name: renaming that row in the table would make the test type the
        // seeded account and expect an empty error text.
        const bool unknown = std::string(c.name) == "unknown account";
        // Remembering is switched on, so an empty table afterwards is due to the refusal and not
        // to the setting.
        Type(view, unknown ? "13700000000" : account.account, c.password ? c.password : account.password,
             true);
        EXPECT_EQ(PressLogin(), 0);
        EXPECT_FALSE(view->IsLoggingIn());
        // After a refusal the window is ready for another try: error shown, login button back,
        // loading indicator gone.
        EXPECT_FALSE(view->GetErrorRow()->isHidden());
        EXPECT_FALSE(view->GetLoginButton()->isHidden());
        EXPECT_TRUE(view->GetLoadingIndicator()->isHidden());
        if (unknown)
            EXPECT_EQ(view->GetErrorLabel()->text(), "账号不存在");
        else
            EXPECT_EQ(view->GetErrorLabel()->text(), c.text);
        EXPECT_TRUE(RememberedAccounts().empty());
        presenter_.reset();
    }
}

TEST_F(LoginPresenterTest, TransportFailuresShowTheNetworkText)
{
    LoginWidgetEx* view = Open(kRoleTeacher);
    for (int code : {600, 601, 602}) {
        // Needed before each reply, because a reply that arrives with no attempt under way is
        // ignored.
        view->SetLoggingIn(true);
        LoginResponse reply;
        reply.hasError = true;
        reply.code = code;
        // Differs from the expected label on purpose: for these codes the dialog shows its own
        // text instead of the message in the reply.
        reply.message = "network is not available";
        presenter_->OnLoginResponse(reply);
        EXPECT_EQ(view->GetErrorLabel()->text(), "网络异常!") << code;
        EXPECT_EQ(view->result(), 0);
    }
}

TEST_F(LoginPresenterTest, AReplyWithoutAnAttemptUnderWayIsIgnored)
{
    LoginWidgetEx* view = Open(kRoleTeacher);
    LoginResponse reply;
    reply.data.token = "stray";
    // Delivered without a click or SetLoggingIn, so the reply matches no attempt. It must neither
    // close the dialog, nor store an account, nor put its token in the login record.
    presenter_->OnLoginResponse(reply);
    EXPECT_EQ(view->result(), 0);
    EXPECT_TRUE(RememberedAccounts().empty());
    EXPECT_NE(GetLoginUserRecord()->token, "stray");
}

TEST_F(LoginPresenterTest, AStaffLoginTakesTheChosenRole)
{
    // Remembered as class monitor; the user picks technical support.
    Remember("monitor01", "", "0", kRoleClassMonitor, 1000);
    auto* view = qobject_cast<StaffLoginWidget*>(Open(kRoleClassMonitor));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetSelectedRole(), kRoleClassMonitor);
    // Entry 3 of the list is technical support, whose role name is "ta". The session was opened as
    // class monitor, so the new role can come only from this choice.
    view->GetRoleComboBox()->setCurrentIndex(3);
    EXPECT_EQ(presenter_->GetStaffRoleName(), "ta");
    Type(view, Seeded(kRoleTechnicalSupport).account, Seeded(kRoleTechnicalSupport).password, false);
    ASSERT_EQ(PressLogin(), 1) << view->GetErrorLabel()->text().toStdString();
    EXPECT_EQ(UserManager::GetInstance()->GetRole(), kRoleTechnicalSupport);
    // Searches all rows, since the account remembered for the class monitor may still be in the
    // table. The row sought must carry the chosen role, 5, and not the one the dialog was opened
    // with.
    bool stored = false;
    for (const MirolanUser& row : RememberedAccounts())
        stored = stored || (row.account == Seeded(kRoleTechnicalSupport).account && row.usertype == "5");
    EXPECT_TRUE(stored);
}

TEST_F(LoginPresenterTest, TheForgottenPasswordLinkOpensTheResetPageInTheBrowserProgram)
{
    for (int role : {kRoleTeacher, kRoleStudent, kRoleTechnicalSupport}) {
        SCOPED_TRACE(role);
        LoginWidgetEx* view = Open(role);
        QString program;
        QStringList arguments;
        QString folder;
        // Takes the place of the real program start, so no browser process runs; returning true
        // reports a successful start. The variables are filled during the click below.
        presenter_->SetProgramStarter([&](const QString& p, const QStringList& a, const QString& f) {
            program = p;
            arguments = a;
            folder = f;
            return true;
        });
        view->GetForgetLink()->click();
        EXPECT_EQ(program, QCoreApplication::applicationDirPath() + "/webviewer");
        EXPECT_EQ(folder, QDir::currentPath());
        // Checked before the first argument is read, which would be invalid on an empty list.
        ASSERT_EQ(arguments.size(), 1);
        const QString url = arguments.first();
        EXPECT_TRUE(url.startsWith("http://127.0.0.1:9/reset?deviceType=PC&userType=")) << url.toStdString();
        // Takes everything after the first question mark, so the query is parsed without the page
        // address.
        const QUrlQuery query(url.section('?', 1));
        EXPECT_EQ(query.queryItemValue("userType"), role == kRoleStudent            ? "student"
                                                    : role == kRoleTechnicalSupport ? "patriarch"
                                                                                    : "teacher");
        EXPECT_TRUE(query.queryItemValue("deviceId").startsWith('{'));
        // The dialog itself stays as it was.
        EXPECT_EQ(view->result(), 0);
        // The starter holds references to this round's local variables, so the presenter that
        // keeps it is destroyed before they are.
        presenter_.reset();
    }
}

}  // namespace
}  // namespace velqo::test
