// The older login window against devserver: its look by role, the typing
// bars, the empty-field checks, real logins after the delay with the
// account remembered, refusals, the role box and the reset-password page.
#include "mirolan/legacy/login_widget.h"

#include "mirolan/session/login_model.h"
#include "mirolan/session/login_user_record.h"
#include "mirolan/session/user_manager.h"

#include "tests/mirolan/backend/backend_test_support.h"
#include "tests/mirolan/session/login_test_support.h"

#include "libuiparts/account_combo_box.h"

#include "libcomms/internet_state.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace velqo::test {
namespace {

// Keeps the addresses handed to the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        // Both schemes are caught, since the reset page used below has an http address. Qt finds
        // Open by name, so it must stay a slot.
        QDesktopServices::setUrlHandler("http", this, "Open");
        QDesktopServices::setUrlHandler("https", this, "Open");
    }
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }
    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

// Gives each test an empty list of remembered accounts, a blank login record and a window built
// through Open. The user manager is shared by the whole process, so its role is saved at the start
// and put back at the end.
class LegacyLoginTest : public BackendTest {
protected:
    void SetUp() override
    {
        // The window fills its fields from the remembered accounts when it opens, so rows left by
        // an earlier test would change both the fields and the row counts.
        ClearRememberedAccounts();
        role_ = UserManager::GetInstance()->GetRole();
        *GetLoginUserRecord() = LoginUserRecord();
    }
    void TearDown() override
    {
        // The window holds a pointer to monitor_ and goes first, before the role is put back and
        // the base class cleans up.
        window_.reset();
        UserManager::GetInstance()->SetRole(role_);
        BackendTest::TearDown();
    }

    // Builds a window for the given role and returns it without ownership. Each call replaces the
    // previous window, so a pointer from an earlier call must not be used afterwards.
    LoginWidget* Open(int role)
    {
        // The role has to be set before the window is built, because the constructor lays out its
        // controls and fills its fields by it.
        UserManager::GetInstance()->SetRole(role);
        window_ = std::make_unique<LoginWidget>(nullptr, &monitor_);
        // A short delay keeps real logins quick. It still leaves the window in its logging-in
        // state right after the click, which LogIn checks.
        window_->SetLoginDelay(10);
        return window_.get();
    }

    // Presses login with the fields filled and waits for the answer.
    bool LogIn(const QString& account, const QString& password, bool remember)
    {
        window_->GetAccountEdit()->setText(account);
        window_->GetPasswordEdit()->setText(password);
        window_->GetRememberBox()->setChecked(remember);
        window_->GetLoginButton()->click();
        // These checks run before control returns to the event loop, so no answer can have been
        // handled yet and the form must already have given way to the slogan.
        EXPECT_TRUE(window_->IsLoggingIn());
        // The window is never shown in these tests, so isVisible would be false for every child.
        // isVisibleTo tells whether the child would appear if the window did.
        EXPECT_FALSE(window_->GetFormFrame()->isVisibleTo(window_.get()));
        EXPECT_FALSE(window_->GetLoginButton()->isVisibleTo(window_.get()));
        EXPECT_EQ(window_->GetSloganLabel()->text(), LoginWidget::SloganText());
        // The wait ends on either outcome: the dialog is accepted, or the attempt is over without
        // that. The second look at the result then tells them apart, so a refusal and a timeout
        // both return false.
        return WaitUntil([this] { return window_->result() == QDialog::Accepted || !window_->IsLoggingIn(); },
                         10000) &&
               window_->result() == QDialog::Accepted;
    }

    // Declared before window_, so it is destroyed after it and the window's pointer to it stays
    // valid.
    InternetState monitor_{QStringLiteral("localhost"), 60000};
    std::unique_ptr<LoginWidget> window_;
    int role_ = 0;
};

TEST(UserTypeCodeTest, EachRoleHasTheBackendsName)
{
    // The index is the role number, so the order matters: role 1 is "STUDENT" and role 4 is "CR".
    // Role 6 has no name and gives an empty string, as does -1 below.
    const char* codes[] = {"TEACHER", "STUDENT", "MONITOR", "CC", "CR", "TA", ""};
    for (int role = 0; role < 7; ++role)
        EXPECT_EQ(GetUserTypeCode(role), codes[role]) << role;
    EXPECT_EQ(GetUserTypeCode(-1), "");
}

TEST_F(LegacyLoginTest, TheRoleBoxIsForStaffAndTheForgetLinkForTheOthers)
{
    // Roles 0 and 1 are the two that are not staff; 2 and 5 stand for the staff roles.
    for (int role : {0, 1, 2, 5}) {
        SCOPED_TRACE(role);
        LoginWidget* window = Open(role);
        const bool staff = role >= 2;
        EXPECT_EQ(window->size(), QSize(1069, 600));
        EXPECT_EQ(window->windowTitle(), "Mirolan");
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(window->GetRoleComboBox()->isVisibleTo(window), staff);
        EXPECT_EQ(window->GetForgetButton()->isVisibleTo(window), !staff);
        EXPECT_EQ(window->GetRoleComboBox()->count(), 4);
        // The rows carry role numbers as their data, and the first row is role 2. Row and role
        // therefore differ, and code must look a role up by its data.
        EXPECT_EQ(window->GetRoleComboBox()->itemData(0).toInt(), 2);
        // Every role name fits beside the box's arrow.
        const QFontMetrics metrics(window->GetRoleComboBox()->font());
        // The text may take 110 - 30 = 80 pixels at most. A longer role name or a larger font
        // makes this fail.
        for (int row = 0; row < 4; ++row)
            EXPECT_LE(metrics.horizontalAdvance(window->GetRoleComboBox()->itemText(row)), 110 - 30);
        // Teachers and students are held to 11 characters, the same number at which the account
        // bar is full. Staff names may run to 20.
        EXPECT_EQ(window->GetAccountEdit()->maxLength(), staff ? 20 : 11);
        EXPECT_EQ(window->GetAccountEdit()->placeholderText(), "请输入账号");
        EXPECT_EQ(window->GetPasswordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(window->GetAccountBar()->maximum(), 11);
        EXPECT_EQ(window->GetPasswordBar()->maximum(), 6);
        EXPECT_EQ(UserManager::GetInstance()->GetRole(), role);
    }
}

TEST_F(LegacyLoginTest, BarsFollowTheTypingForTeachersAndStudentsOnly)
{
    // The bars count characters and stop at their maximum: "13800" gives 5, while the eight
    // characters of "abcdefgh" fill the password bar at 6. For role 3 both stay at 0 whatever is
    // typed.
    const struct {
        int role;
        const char* account;
        const char* password;
        int account_bar;
        int password_bar;
    } cases[] = {
        {0, "13800", "abcdefgh", 5, 6}, {1, "1380000000", "ab", 10, 2}, {3, "cc01", "abcdefgh", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        LoginWidget* window = Open(c.role);
        // An old error is planted before typing. Typing clears it for roles 0 and 1, but for role
        // 3 it stays.
        window->GetAccountError()->setText("old");
        window->GetAccountEdit()->setText(c.account);
        window->GetPasswordEdit()->setText(c.password);
        EXPECT_EQ(window->GetAccountBar()->value(), c.account_bar);
        EXPECT_EQ(window->GetPasswordBar()->value(), c.password_bar);
        EXPECT_EQ(window->GetAccountError()->text().isEmpty(), c.role < 2);
    }
}

TEST_F(LegacyLoginTest, AnEmptyFieldIsMarkedAndReturnWorksAgainAtOnce)
{
    LoginWidget* window = Open(0);
    // Both fields are empty here, yet just the account is reported: the check stops at the first
    // empty field, so the password error stays blank.
    window->GetLoginButton()->click();
    EXPECT_FALSE(window->IsLoggingIn());
    EXPECT_EQ(window->GetAccountError()->text(), "手机号不能为空!");
    // An error fills the bar to its maximum and turns it red, even though nothing was typed.
    EXPECT_EQ(window->GetAccountBar()->value(), 11);
    EXPECT_EQ(window->GetAccountBar()->styleSheet(), LoginWidget::kRedBarStyle);
    EXPECT_TRUE(window->GetPasswordError()->text().isEmpty());

    // Typing an account clears its error, so the next attempt gets as far as the password check.
    window->GetAccountEdit()->setText("13800000001");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the window itself, not to a field. It follows the refused click with no wait
    // between, so a refusal must not leave the window blocked for the next attempt.
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_FALSE(window->IsLoggingIn());
    EXPECT_TRUE(window->GetAccountError()->text().isEmpty());
    EXPECT_EQ(window->GetPasswordError()->text(), "密码不能为空!");
    EXPECT_EQ(window->GetPasswordBar()->value(), 6);
    EXPECT_EQ(window->GetPasswordBar()->styleSheet(), LoginWidget::kRedBarStyle);
    EXPECT_TRUE(window->GetFormFrame()->isVisibleTo(window));
}

TEST_F(LegacyLoginTest, ATeacherLogsInAfterTheDelayAndIsRemembered)
{
    const SeedAccount& teacher = Seeded(0);
    Open(0);
    ASSERT_TRUE(LogIn(teacher.account, teacher.password, true));
    // The token and the name come with the server's answer, so they show that the login record was
    // filled by a real login.
    EXPECT_FALSE(GetLoginUserRecord()->token.empty());
    EXPECT_EQ(GetLoginUserRecord()->userName, teacher.name);
    const auto rows = RememberedAccounts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].account, teacher.account);
    // The stored password is encoded, so it is decoded before it is compared.
    EXPECT_EQ(DecodeRememberedPassword(rows[0].password), teacher.password);
    EXPECT_EQ(rows[0].remember, "1");
    EXPECT_EQ(rows[0].autouser, "0");
    // The role is stored as its number in text, so a teacher's row holds "0".
    EXPECT_EQ(rows[0].usertype, "0");

    // The next window fills the account and its password in.
    LoginWidget* again = Open(0);
    EXPECT_EQ(again->GetAccountEdit()->text(), teacher.account);
    EXPECT_EQ(again->GetPasswordEdit()->text(), teacher.password);
    EXPECT_TRUE(again->GetRememberBox()->isChecked());
}

TEST_F(LegacyLoginTest, WithRememberOffNoPasswordIsKept)
{
    const SeedAccount& student = Seeded(1);
    Open(1);
    ASSERT_TRUE(LogIn(student.account, student.password, false));
    const auto rows = RememberedAccounts();
    // The account is still stored with the box off; just the password is left empty and the flag
    // is "0". The next window can thus offer the account but not the password.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].password, "");
    EXPECT_EQ(rows[0].remember, "0");
    LoginWidget* again = Open(1);
    EXPECT_EQ(again->GetAccountEdit()->text(), student.account);
    EXPECT_EQ(again->GetPasswordEdit()->text(), "");
}

TEST_F(LegacyLoginTest, AStaffMemberLogsInWithTheRoleChosenInTheBox)
{
    const SeedAccount& staff = Seeded(4);
    // The row must be stored before the window opens. It belongs to role 2, while the window is
    // opened with role 3, so the check below shows which of the two wins.
    Remember("monitor-old", EncodeRememberedPassword("密码", true), "1", 2, 1000);
    LoginWidget* window = Open(3);
    // The newest staff row chose the role; its account and UTF-8 password load.
    EXPECT_EQ(window->GetRoleIndex(), 2);
    EXPECT_EQ(window->GetAccountEdit()->text(), "monitor-old");
    EXPECT_EQ(window->GetPasswordEdit()->text(), "密码");
    // findData turns role 4 into its row in the box. Choosing it also changes the shared role at
    // once, and the account loaded for role 2 is cleared.
    window->GetRoleComboBox()->setCurrentIndex(window->GetRoleComboBox()->findData(4));
    EXPECT_EQ(UserManager::GetInstance()->GetRole(), 4);
    EXPECT_TRUE(window->GetAccountEdit()->text().isEmpty());
    ASSERT_TRUE(LogIn(staff.account, staff.password, true));
    const auto rows = RememberedAccounts();
    // The login adds a row and leaves the one for role 2 in place, so the new account comes
    // second.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].account, staff.account);
    EXPECT_EQ(rows[1].usertype, "4");
}

TEST_F(LegacyLoginTest, RefusalsShowTheirTextAndTheFormComesBack)
{
    const SeedAccount& teacher = Seeded(0);
    const SeedAccount& student = Seeded(1);
    // The cases cover a wrong password, the right password under the wrong role, and an unknown
    // account. A wrong password is reported at the password field, the other two at the account.
    const struct {
        int role;
        std::string account;
        std::string password;
        bool on_password;
        const char* text;  // nullptr: the server's own text
    } cases[] = {
        {0, teacher.account, "wrong-password", true, nullptr},
        {1, teacher.account, teacher.password, false, "您的账号没有该角色身份，请更换角色!"},
        {0, "13811112222", "whatever", false, nullptr},
        {1, student.account, "wrong", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account + " " + c.password);
        LoginWidget* window = Open(c.role);
        // Remember is switched on for each attempt, so the empty list checked after the loop shows
        // that a refused login stores nothing.
        EXPECT_FALSE(LogIn(QString::fromStdString(c.account), QString::fromStdString(c.password), true));
        QLabel* error = c.on_password ? window->GetPasswordError() : window->GetAccountError();
        QProgressBar* bar = c.on_password ? window->GetPasswordBar() : window->GetAccountBar();
        EXPECT_FALSE(error->text().isEmpty());
        // Where the server words the message, the test asks just that there is some text, so a
        // change of wording there does not break it.
        if (c.text) {
            EXPECT_EQ(error->text(), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(bar->styleSheet(), LoginWidget::kRedBarStyle);
        // LogIn saw the form and the button hidden, so finding them here shows that the refusal
        // brought them back. The slogan is emptied again as well.
        EXPECT_TRUE(window->GetFormFrame()->isVisibleTo(window));
        EXPECT_TRUE(window->GetLoginButton()->isVisibleTo(window));
        EXPECT_TRUE(window->GetSloganLabel()->text().isEmpty());
        EXPECT_NE(window->result(), QDialog::Accepted);
    }
    EXPECT_TRUE(RememberedAccounts().empty());
}

TEST(LegacyLoginErrorTest, EachCodeHasItsTextAndPlace)
{
    // Codes 116 and 117 pass the server's text through. The others replace it with a fixed text,
    // which the server text "x" proves by not appearing. Of these codes, 117 alone belongs to the
    // password field.
    const struct {
        int code;
        const char* server;
        const char* text;
        bool on_password;
    } cases[] = {
        {116, "账号不存在", "账号不存在", false},
        {117, "密码错误", "密码错误", true},
        {132, "x", "您的账号没有该角色身份，请更换角色!", false},
        {134, "x", "您的账号没有该角色身份，请更换角色!", false},
        {600, "x", "网络异常!", false},
        {602, "x", "网络异常!", false},
        {131, "x", "登录失败,请检查账号是否正确!", false},
        {603, "x", "登录失败,请检查账号是否正确!", false},
        {500, "x", "登录失败,请检查账号是否正确!", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The flag starts as the opposite of what is expected, so ErrorText must set it for both
        // outcomes. A version that wrote it just for password errors would fail here.
        bool on_password = !c.on_password;
        EXPECT_EQ(LoginWidget::ErrorText(c.code, QString::fromUtf8(c.server), on_password),
                  QString::fromUtf8(c.text));
        EXPECT_EQ(on_password, c.on_password);
    }
}

TEST_F(LegacyLoginTest, AnAnswerWithoutAnAttemptOfItsOwnIsIgnored)
{
    LoginWidget* window = Open(0);
    LoginResponse answer;
    // The answer is handed straight to the window, with no login under way, and must not close the
    // dialog.
    window->OnLoginResponse(answer);
    EXPECT_NE(window->result(), QDialog::Accepted);
    // Nor one that comes while the animation still runs.
    window->SetLoginDelay(60000);
    window->GetAccountEdit()->setText("13800000001");
    window->GetPasswordEdit()->setText("x");
    window->GetLoginButton()->click();
    window->OnLoginResponse(answer);
    EXPECT_TRUE(window->IsLoggingIn());
    EXPECT_NE(window->result(), QDialog::Accepted);
    // Neither answer may store an account either.
    EXPECT_TRUE(RememberedAccounts().empty());
}

TEST_F(LegacyLoginTest, ForgetPasswordOpensTheResetPageWithTheRolesCode)
{
    // Must exist before the button is clicked, or the address would go to the real desktop.
    UrlCatcher browser;
    LoginWidget* window = Open(1);
    // The configured address is set before the click that uses it. Nothing has to listen there, as
    // the catcher takes the address and no page is fetched.
    window->SetConfigPath(WriteLoginConfig("legacy-reset", LoginConfig("http://127.0.0.1:9/reset", 1)));
    window->GetForgetButton()->click();
    ASSERT_EQ(browser.urls.size(), 1);
    const QUrl opened = browser.urls[0];
    // The address is compared without its query, because the device id in the query has no fixed
    // value to compare with. The query's items are checked one by one below.
    EXPECT_EQ(opened.toString(QUrl::RemoveQuery), "http://127.0.0.1:9/reset");
    const QUrlQuery query(opened);
    EXPECT_EQ(query.queryItemValue("deviceType"), "PC");
    // Role 1 appears under its backend name, the same one GetUserTypeCode gives.
    EXPECT_EQ(query.queryItemValue("userType"), "STUDENT");
    // fromString returns a null id for malformed text, so this checks that the device id is a
    // well-formed UUID and not the null one.
    EXPECT_FALSE(QUuid::fromString(query.queryItemValue("deviceId")).isNull());
}

}  // namespace
}  // namespace velqo::test

#include "login_widget_test.moc"
