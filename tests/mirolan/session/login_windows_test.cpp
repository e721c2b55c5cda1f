// The login windows on their own: sizes and texts, what the fields accept,
// the empty-field checks, the keys, the error texts, closing, and the staff
// window's role choice.

#include "mirolan/session/local_server_closer.h"
#include "mirolan/session/login_labels.h"
#include "mirolan/session/login_model.h"
#include "mirolan/session/staff_login_widget.h"
#include "mirolan/session/student_login_widget.h"
#include "mirolan/session/user_manager.h"

#include "tests/mirolan/session/login_test_support.h"

#include "libuiparts/account_combo_box.h"
#include "libuiparts/image_push_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velqo::test {
namespace {

// Gives a window that is initialized but not shown. Its children therefore all report isVisible()
// as false, and the tests ask isHidden() about them instead, which tells whether a child was
// itself put away.
template <typename Window>
std::unique_ptr<Window> Built()
{
    auto window = std::make_unique<Window>();
    window->InitializeWindow();
    return window;
}

// What the field holds after the text is typed into it key by key (as a
// keyboard sends it: key events carrying the character).
QString Typed(QLineEdit* edit, const QString& text)
{
    // Starts from an empty field, so one call's text does not add to that of the call before.
    edit->clear();
    for (const QChar character : text) {
        // The key code is 0 and the character travels as the event's text, so each character is
        // accepted or refused on its own. setText() would not do here, because QLineEdit does not
        // run its validator on text set that way.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(edit, &release);
    }
    return edit->text();
}

bool ErrorShown(const LoginWidgetEx& window)
{
    return !window.GetErrorRow()->isHidden();
}

TEST(LoginWindowsTest, TeacherAndStudentWindowsTakeSizeAndPicturesFromTheirSkins)
{
    auto teacher = Built<LoginWidgetEx>();
    EXPECT_EQ(teacher->size(), QSize(1080, 610));
    EXPECT_EQ(teacher->windowTitle(), "Mirolan");
    // Just the end of the path is compared, since what comes before it depends on where the
    // program runs.
    EXPECT_TRUE(teacher->GetSkinsDirPath().endsWith("/skins/default/LoginForm"));
    EXPECT_FALSE(teacher->GetBackgroundImage().isNull());
    EXPECT_EQ(teacher->GetAccountEdit()->placeholderText(), "手机号");
    EXPECT_EQ(teacher->GetPasswordEdit()->placeholderText(), "密码");
    EXPECT_EQ(teacher->GetPasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(teacher->GetRememberCheckBox()->text(), "记住密码");
    EXPECT_EQ(teacher->GetForgetLink()->text(), "忘记密码？");
    EXPECT_EQ(teacher->GetMinimizeButton()->toolTip(), "最小化");
    EXPECT_EQ(teacher->GetCloseButton()->toolTip(), "关闭");
    // The cast succeeds only for an object of that class, so this tells the teacher window's link
    // from the HyperlinkLabel2 of the student window below.
    EXPECT_NE(qobject_cast<HyperlinkLabel*>(teacher->GetForgetLink()), nullptr);
    ASSERT_NE(teacher->GetLoadingIndicator()->movie(), nullptr);
    EXPECT_TRUE(teacher->GetLoadingIndicator()->movie()->isValid());
    EXPECT_TRUE(teacher->GetLoadingIndicator()->isHidden());
    EXPECT_TRUE(teacher->GetErrorRow()->isHidden());

    auto student = Built<StudentLoginWidget>();
    EXPECT_TRUE(student->GetSkinsDirPath().endsWith("/skins/default/LoginForm/stu"));
    const QPixmap background(student->GetSkinsDirPath() + "/bk_v2_0_stu.png");
    // A picture that failed to load has size 0x0, and the size check below would then compare
    // against a bare 10x10.
    ASSERT_FALSE(background.isNull());
    // The student window is sized from its background picture plus 10 pixels each way, so a
    // picture of other dimensions changes the expected size with it.
    EXPECT_EQ(student->size(), background.size() + QSize(10, 10));
    EXPECT_NE(qobject_cast<HyperlinkLabel2*>(student->GetForgetLink()), nullptr);
    EXPECT_NE(qobject_cast<BackgroundLabel*>(student->GetLoadingIndicator()), nullptr);
    EXPECT_EQ(student->GetLoadingIndicator()->size(),
              QPixmap(student->GetSkinsDirPath() + "/loading_bk.png").size());
}

TEST(LoginWindowsTest, PhoneFieldsTakeAtMostElevenDigits)
{
    auto teacher = Built<LoginWidgetEx>();
    auto student = Built<StudentLoginWidget>();
    // Characters are dropped one by one and typing goes on after a refused one: "12a3" keeps 1 and
    // 2, loses a, and still takes 3. The twelfth digit of "138000000012" is dropped because eleven
    // are there already. The full-width digits are digits in Unicode, yet none of them is kept.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"13800000001", "13800000001"},
                 {"138000000012", "13800000001"},
                 {"12a3", "123"},
                 {"1 2", "12"},
                 {"abc", ""},
                 {"１２٣", ""}};
    // The cast gives both entries the same pointer type; with two different types the braced list
    // would have no element type to deduce.
    for (LoginWidgetEx* window : {teacher.get(), static_cast<LoginWidgetEx*>(student.get())}) {
        for (const auto& c : cases)
            EXPECT_EQ(Typed(window->GetAccountEdit(), QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept))
                << c.typed;
        // The password takes anything.
        EXPECT_EQ(Typed(window->GetPasswordEdit(), QStringLiteral("a b.密")), "a b.密");
    }
}

TEST(LoginWindowsTest, AnEmptyAccountIsReportedBeforeAnEmptyPassword)
{
    auto window = Built<LoginWidgetEx>();
    // Both fields are empty here, so the message shows which check runs first.
    window->OnLoginButton();
    EXPECT_TRUE(ErrorShown(*window));
    EXPECT_EQ(window->GetErrorLabel()->text(), "手机号为空!");

    window->SetAccount("13800000001");
    // With the account filled the same call gets past the first check and stops at the password.
    window->OnLoginButton();
    EXPECT_EQ(window->GetErrorLabel()->text(), "密码为空!");
    // A failed check leaves the login button in place; it gives way to the loading indicator once
    // an attempt starts, as the last part of this test shows.
    EXPECT_FALSE(window->GetLoginButton()->isHidden());

    // A space is a character: the attempt starts.
    window->SetPassword(" ");
    window->OnLoginButton();
    EXPECT_FALSE(ErrorShown(*window));
    EXPECT_TRUE(window->GetLoginButton()->isHidden());
    EXPECT_FALSE(window->GetLoadingIndicator()->isHidden());
    // The values of the attempt are those of the fields, with the space not trimmed from the
    // password.
    EXPECT_EQ(window->GetLoginInfo().account, "13800000001");
    EXPECT_EQ(window->GetLoginInfo().password, " ");
}

TEST(LoginWindowsTest, TheMainReturnKeyLogsInButNotKeypadEnterAndEscapeDoesNotClose)
{
    auto window = Built<LoginWidgetEx>();
    window->show();
    // The account is empty, so a login attempt would show an error. No error means that the key
    // started none.
    QTest::keyClick(window.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(ErrorShown(*window));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // This is the check that would notice a close: the result is 0 after a rejection too, as the
    // closing test below shows.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->result(), 0);

    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(ErrorShown(*window));
    EXPECT_EQ(window->GetErrorLabel()->text(), "手机号为空!");

    // From inside the account field too.
    window->SetAccount("1");
    // Setting the account has put the earlier error away, so the next one must come from the key
    // press that follows.
    EXPECT_FALSE(ErrorShown(*window));
    // A single digit is enough to get past the account check; the login button does not ask for a
    // full phone number.
    QTest::keyClick(window->GetAccountEdit(), Qt::Key_Return);
    EXPECT_EQ(window->GetErrorLabel()->text(), "密码为空!");

    // While a request is out, Return does nothing.
    window->SetAccount("12");
    // The password is still empty, so a Return that got through would show the empty-password
    // text. The absence of an error proves that the key was ignored.
    window->SetLoggingIn(true);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_FALSE(ErrorShown(*window));
    EXPECT_TRUE(window->isVisible());
}

TEST(LoginWindowsTest, RefusalsShowTheTextOfTheirCode)
{
    // Stands for the text sent by the server. Codes 116 and 117 pass it on to the user, while the
    // others replace it with a fixed text. The codes just outside each group, 115, 118, 135 and
    // 603, are there to hold the edges of the groups: all four fall through to the general account
    // error.
    const QString server = QStringLiteral("密码错误");
    const struct {
        int code;
        QString text;
    } cases[] = {{116, server},
                 {117, server},
                 {132, QStringLiteral("您的账号没有该角色身份，请更换角色!")},
                 {133, QStringLiteral("您的账号没有该角色身份，请更换角色!")},
                 {134, QStringLiteral("您的账号没有该角色身份，请更换角色!")},
                 {600, QStringLiteral("网络异常!")},
                 {601, QStringLiteral("网络异常!")},
                 {602, QStringLiteral("网络异常!")},
                 {115, QStringLiteral("账号错误")},
                 {118, QStringLiteral("账号错误")},
                 {135, QStringLiteral("账号错误")},
                 {500, QStringLiteral("账号错误")},
                 {603, QStringLiteral("账号错误")},
                 {0, QStringLiteral("账号错误")}};
    auto window = Built<LoginWidgetEx>();
    for (const auto& c : cases) {
        // The two calls go together for a refused attempt. After both, the error is up, the
        // loading indicator is away and the login button is back, whatever the code was.
        window->ShowLoginFailed();
        window->ShowErrorMessage(c.code, server);
        EXPECT_EQ(window->GetErrorLabel()->text(), c.text) << c.code;
        EXPECT_TRUE(ErrorShown(*window));
        EXPECT_TRUE(window->GetLoadingIndicator()->isHidden());
        EXPECT_FALSE(window->GetLoginButton()->isHidden());
    }
    // An empty server text is shown as it is; code 117 does not fall back to the general account
    // error.
    window->ShowErrorMessage(117, QString());
    EXPECT_EQ(window->GetErrorLabel()->text(), "");
}

TEST(LoginWindowsTest, EditingTheAccountHidesTheErrorButEditingThePasswordDoesNot)
{
    auto window = Built<LoginWidgetEx>();
    window->ShowLoginFailed();
    window->ShowErrorMessage(117, QStringLiteral("密码错误"));
    // The password is typed first, while the error is still up; the other order would leave
    // nothing for this check to see.
    QTest::keyClicks(window->GetPasswordEdit(), "x");
    EXPECT_TRUE(ErrorShown(*window));
    QTest::keyClicks(window->GetAccountEdit(), "1");
    EXPECT_FALSE(ErrorShown(*window));
}

TEST(LoginWindowsTest, ClosingRejectsAfterTheLocalServerIsClosed)
{
    // Declared before the window so that it outlives it: the window's destructor runs the closer
    // once more, and the closer writes here.
    std::vector<bool> visible_at_close;
    auto window = Built<LoginWidgetEx>();
    // The closer records whether the window was on screen when it ran. The test for null matters
    // during window.reset(), which empties the pointer before it destroys the object; the call
    // made from the destructor then records false.
    SetLocalServerCloser([&] { visible_at_close.push_back(window && window->isVisible()); });
    window->show();
    window->GetCloseButton()->click();
    ASSERT_FALSE(visible_at_close.empty());
    // The first call counts: the server was closed while the window was still visible, that is,
    // before the rejection hid it.
    EXPECT_TRUE(visible_at_close.front());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), 0);
    // Destroying the window closes it once more (nothing to close by then).
    const size_t closes = visible_at_close.size();
    window.reset();
    EXPECT_EQ(visible_at_close.size(), closes + 1);
    // The closer refers to locals of this test, so it is taken out before they go.
    SetLocalServerCloser(nullptr);
}

// Each test starts with no remembered accounts. The session role lives in the UserManager
// singleton, which outlasts a test, so it is saved in SetUp() and put back in TearDown().
class StaffLoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearRememberedAccounts();
        role_ = UserManager::GetInstance()->GetRole();
    }
    void TearDown() override { UserManager::GetInstance()->SetRole(role_); }

    static std::unique_ptr<StaffLoginWidget> StaffWindow(int session_role)
    {
        // The role has to be set before the window is built, because the window picks its starting
        // role while it initializes.
        UserManager::GetInstance()->SetRole(session_role);
        return Built<StaffLoginWidget>();
    }

    int role_ = 0;
};

TEST_F(StaffLoginWindowTest, RolesAreListedInOrderWithTheirDisplayNames)
{
    auto window = StaffWindow(3);
    AccountComboBox* roles = window->GetRoleComboBox();
    ASSERT_NE(roles, nullptr);
    EXPECT_EQ(roles->size(), QSize(100, 30));
    EXPECT_EQ(window->size(), QSize(1080, 610));
    const QStringList texts = {"监课", "课程顾问(CC)", "班主任(CR)", "技术支持"};
    ASSERT_EQ(roles->count(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(roles->itemText(row), texts[row]);
        // The rows start at role 2, since 0 and 1 are the teacher and the student: row 0 carries 2
        // and row 3 carries 5.
        EXPECT_EQ(roles->itemData(row).toInt(), row + 2);
        roles->setCurrentIndex(row);
        EXPECT_EQ(window->GetSelectedRole(), row + 2);
    }
    roles->setCurrentIndex(-1);
    // With no row chosen the answer is the first staff role, not -1 or 0.
    EXPECT_EQ(window->GetSelectedRole(), 2);
    // Each name fits the fixed box beside its arrow.
    const QFontMetrics metrics(roles->font());
    for (const QString& text : texts)
        EXPECT_LE(metrics.horizontalAdvance(text), StaffLoginWidget::RoleTextRoom()) << text.toStdString();

    // The display names cover the teacher and student roles as well; a number outside 0 to 5 gives
    // the text for unknown.
    const struct {
        int role;
        const char* name;
    } names[] = {{0, "老师"},       {1, "学生"},     {2, "监课"}, {3, "课程顾问(CC)"},
                 {4, "班主任(CR)"}, {5, "技术支持"}, {6, "未知"}, {-1, "未知"}};
    for (const auto& n : names)
        EXPECT_EQ(GetRoleDisplayName(n.role), QString::fromUtf8(n.name)) << n.role;
}

TEST_F(StaffLoginWindowTest, WithoutRememberedStaffTheSessionRoleIsChosenAndTheFieldsStayEmpty)
{
    auto window = StaffWindow(3);
    EXPECT_EQ(window->GetSelectedRole(), 3);
    EXPECT_EQ(UserManager::GetInstance()->GetRole(), 3);
    EXPECT_EQ(window->GetAccountEdit()->text(), "");
    EXPECT_FALSE(window->IsRememberPassword());
}

TEST_F(StaffLoginWindowTest, TheNewestRememberedStaffAccountChoosesRoleAndAccount)
{
    // The newest row, at 3000, has role 0 and is passed over. Of the staff rows, 2000 beats 1500
    // and 1000, so headteacher01 with role 4 is chosen, and it also replaces the session role 2
    // given below.
    Remember("adviser01", EncodeRememberedPassword("adviser123", true), "1", 3, 1000);
    Remember("headteacher01", EncodeRememberedPassword("班主任pw", true), "1", 4, 2000);
    Remember("head_old", "", "0", 4, 1500);
    Remember("13800000001", "", "0", 0, 3000);  // not staff
    auto window = StaffWindow(2);
    EXPECT_EQ(window->GetRoleComboBox()->currentText(), "班主任(CR)");
    EXPECT_EQ(window->GetSelectedRole(), 4);
    EXPECT_EQ(UserManager::GetInstance()->GetRole(), 4);
    EXPECT_EQ(window->GetAccountEdit()->text(), "headteacher01");
    EXPECT_TRUE(window->IsRememberPassword());
    EXPECT_EQ(window->GetPasswordEdit()->text(), "班主任pw");

    // Another choice changes neither the fields nor the session role.
    window->GetRoleComboBox()->setCurrentIndex(0);
    EXPECT_EQ(window->GetAccountEdit()->text(), "headteacher01");
    EXPECT_EQ(UserManager::GetInstance()->GetRole(), 4);
}

TEST_F(StaffLoginWindowTest, ARowNotRememberedFillsTheAccountOnly)
{
    for (const char* remember : {"0", "x"}) {
        SCOPED_TRACE(remember);
        // The table is emptied in each round so that the row of the round before cannot be the one
        // found.
        ClearRememberedAccounts();
        // The row does hold a password. That the field stays empty shows that the remember mark
        // decides, and that a mark other than "1", here "x", counts as not remembered.
        Remember("monitor01", EncodeRememberedPassword("monitor123", true), remember, 2, 1000);
        auto window = StaffWindow(2);
        EXPECT_EQ(window->GetAccountEdit()->text(), "monitor01");
        EXPECT_EQ(window->GetPasswordEdit()->text(), "");
        EXPECT_FALSE(window->IsRememberPassword());
    }
}

TEST_F(StaffLoginWindowTest, ARememberedRowOfNoStaffRoleKeepsTheSessionRole)
{
    // Role 9 is outside 2 to 5, so although this is the newest row it does not displace the
    // session role.
    Remember("someone", "", "0", 9, 5000);
    auto window = StaffWindow(5);
    EXPECT_EQ(window->GetSelectedRole(), 5);
    EXPECT_EQ(UserManager::GetInstance()->GetRole(), 5);
}

TEST_F(StaffLoginWindowTest, LoginNamesAreAsciiLettersAndDigitsUpToTwenty)
{
    auto window = StaffWindow(2);
    // The second entry is exactly 20 characters long (6 letters, 10 digits, 4 letters); in the
    // third the Q is the 21st and is dropped. The accented letter is refused although it is a
    // letter in Unicode.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"monitor01", "monitor01"},
                 {"ABCdef0123456789xyzW", "ABCdef0123456789xyzW"},
                 {"ABCdef0123456789xyzWQ", "ABCdef0123456789xyzW"},
                 {"a.b c", "abc"},
                 {"名字x", "x"},
                 {"é1", "1"}};
    for (const auto& c : cases)
        EXPECT_EQ(Typed(window->GetAccountEdit(), QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept))
            << c.typed;
    EXPECT_EQ(window->GetAccountEdit()->maxLength(), 20);
    // The empty-field texts stay those of the phone windows.
    window->GetAccountEdit()->clear();
    window->OnLoginButton();
    EXPECT_EQ(window->GetErrorLabel()->text(), "手机号为空!");
}

}  // namespace
}  // namespace velqo::test
