/*
 * Tests the remote-help password form through its real widgets: keys are typed, boxes ticked and
 * buttons clicked, then the texts, style sheets, result code, signal and JSON issue are compared
 * with exact values. Each test builds its own form and a FormControls over it, so no state passes
 * between tests. Text for the "other" problem has to be typed after its box is ticked, since the
 * field is disabled until then. The focus tests also need the form shown and active before they
 * move the focus.
 */
#include "mirolan/support/password_wnd.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/devicetest/my_line_edit.h"
#include "tests/mirolan/support/password_wnd_controls.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QKeyEvent>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace velqo {
namespace {

using test::FormControls;
using test::kCamera;
using test::kHeadphone;
using test::kMicrophone;
using test::kOther;
using test::Type;

TEST(PasswordWndTest, BuildsTheFormAsTheUserSeesIt)
{
    PasswordWnd form;
    FormControls controls(form);
    ASSERT_TRUE(controls.Complete());
    EXPECT_EQ(form.size(), QSize(368, 336));
    EXPECT_TRUE(form.windowFlags() & Qt::Tool);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(controls.commit->isEnabled());
    EXPECT_EQ(controls.commit->text(), QStringLiteral("请求协助"));
    EXPECT_FALSE(controls.other_text->isEnabled());
    EXPECT_TRUE(controls.other_text->placeholderText().isEmpty());
    for (const char* text : {"远程协助", "请选择设备问题:", "请输入远程控制信息:", "ID:", "密码:"})
        EXPECT_TRUE(controls.labels.contains(QString::fromUtf8(text))) << text;
    for (const QString& box : {kCamera, kMicrophone, kHeadphone, kOther})
        EXPECT_FALSE(controls.boxes.value(box)->isChecked());

    // Reads the pattern back from the field's validator, which must be a
    // QRegularExpressionValidator for the cast to succeed.
    const auto pattern = [](QLineEdit* edit) {
        return qobject_cast<const QRegularExpressionValidator*>(edit->validator())
            ->regularExpression()
            .pattern();
    };
    // The pattern asks for exactly 19 characters, yet shorter texts can be typed: the validator
    // rates them as intermediate, not invalid. In effect it is a maximum length. The 11-digit id
    // pattern works the same way, which is why ids such as "12" can be entered below.
    EXPECT_EQ(pattern(controls.other_text), QStringLiteral("^.{19}$"));
    EXPECT_EQ(pattern(controls.uid), QStringLiteral("^[0-9]{11}$"));
    EXPECT_EQ(pattern(controls.pwd), QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    EXPECT_EQ(controls.uid->size(), QSize(109, 30));
    // The frame leaves 6 pixels around the field on each side: 109 + 12 = 121 and 30 + 12 = 42.
    EXPECT_EQ(controls.uid_frame->size(), QSize(121, 42));

    const QString skins = UiDirectoryManager()->GetSkinsDirPath();
    EXPECT_TRUE(form.findChild<QFrame*>(QStringLiteral("remotehelp_titlewidget"))
                    ->styleSheet()
                    .contains(skins + QStringLiteral("/default/remotehelp/title.png")));
    EXPECT_TRUE(
        controls.close->styleSheet().contains(skins + QStringLiteral("/default/feedback/close_hover.png")));
    EXPECT_TRUE(controls.boxes.value(kCamera)->styleSheet().contains(
        skins + QStringLiteral("/default/remotehelp/un-checked.png")));
}

// One row of the table below. The fields are applied in the order id, password, ticks, other text.
struct EnablingCase {
    const char* name;
    QString uid;  // typed, or filled in when fill is true
    QString pwd;
    bool fill;
    QStringList ticked;
    QString other_text;  // typed after ticking
    bool enabled;
};

TEST(PasswordWndTest, CommitIsEnabledExactlyWhenARequestMakesSense)
{
    // Together the rows fix the rule: at least two characters in the id and one in the password,
    // blanks not counted, plus a ticked box. If "other" is the ticked box, it also needs text. So
    // " 1 " counts as one character and fails, while "1 2" counts as two and passes.
    const std::vector<EnablingCase> cases = {
        {"one-digit id", "1", "a", false, {kCamera}, "", false},
        {"two-digit id", "12", "a", false, {kCamera}, "", true},
        {"blanks in a filled id do not count", " 1 ", "a", true, {kCamera}, "", false},
        {"two digits among blanks", "1 2", "a", true, {kMicrophone}, "", true},
        {"no password", "12", "", false, {kCamera}, "", false},
        {"blank password", "12", "  ", true, {kCamera}, "", false},
        {"no problem ticked", "12", "a", false, {}, "", false},
        {"other ticked, nothing typed", "12", "a", false, {kOther}, "", false},
        {"other ticked, one character", "12", "a", false, {kOther}, "x", true},
        {"headphone alone", "12345678901", "abcdefghij", false, {kHeadphone}, "", true},
    };
    for (const EnablingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form for each row, so ticks and texts of the row before cannot enable the
        // button.
        PasswordWnd form;
        FormControls controls(form);
        ASSERT_TRUE(controls.Complete());
        if (c.fill) {
            // Rows with blanks have to come in this way, because typed blanks are refused by the
            // id and password patterns.
            form.OnGetAccount(c.uid.toStdWString(), c.pwd.toStdWString());
        } else {
            Type(controls.uid, c.uid);
            Type(controls.pwd, c.pwd);
        }
        for (const QString& box : c.ticked)
            controls.Tick(box, true);
        // An empty text sends no key events, so rows without "other" leave the disabled field
        // alone.
        Type(controls.other_text, c.other_text);
        EXPECT_EQ(controls.commit->isEnabled(), c.enabled);
        // The button shows whether the change handlers ran, the direct call shows what the rule
        // says now; both must agree.
        EXPECT_EQ(form.ShouldEnableCommitBtn(), c.enabled);
    }
}

TEST(PasswordWndTest, UntickingOtherKeepsItsTextButItNoLongerCounts)
{
    PasswordWnd form;
    FormControls controls(form);
    Type(controls.uid, QStringLiteral("12"));
    Type(controls.pwd, QStringLiteral("a"));
    controls.Tick(kOther, true);
    EXPECT_TRUE(controls.other_text->isEnabled());
    EXPECT_EQ(controls.other_text->placeholderText(), QStringLiteral("请输入您的问题，最多19个字"));
    Type(controls.other_text, QStringLiteral("abc"));
    EXPECT_TRUE(controls.commit->isEnabled());

    // No other box is ticked, so this takes away the only problem chosen and the button must go
    // off, although id, password and the typed text are all still there.
    controls.Tick(kOther, false);
    EXPECT_FALSE(controls.other_text->isEnabled());
    EXPECT_TRUE(controls.other_text->placeholderText().isEmpty());
    EXPECT_EQ(controls.other_text->text(), QStringLiteral("abc"));
    EXPECT_FALSE(controls.commit->isEnabled());
}

TEST(PasswordWndTest, FieldsTakeOnlyWhatTheirPatternsAllow)
{
    PasswordWnd form;
    FormControls controls(form);
    controls.Tick(kOther, true);
    // Ten Chinese characters and 16 letters make 26; the first 19 fit, which are the ten
    // characters and the letters a to i.
    Type(controls.other_text, QStringLiteral("一二三四五六七八九十abcdefghijklmnop"));
    EXPECT_EQ(controls.other_text->text(), QStringLiteral("一二三四五六七八九十abcdefghi"));
    // Each key is validated alone, so a bad one is dropped without losing its neighbours. The
    // letters and the blank go, and of the 15 digits the first 11 stay.
    Type(controls.uid, QStringLiteral("12ab 3456789012345"));
    EXPECT_EQ(controls.uid->text(), QStringLiteral("12345678901"));
    // The "!" and the blank are refused; "abc" plus seven digits fills the limit of ten.
    Type(controls.pwd, QStringLiteral("ab!c 1234567890"));
    EXPECT_EQ(controls.pwd->text(), QStringLiteral("abc1234567"));

    // Filled in from the remote-control program: shown as read.
    form.OnGetAccount(L"123 456 789", L"p-w d!");
    // Neither text fits its field's pattern, so this shows that OnGetAccount is not held to the
    // limits that apply to typing.
    EXPECT_EQ(controls.uid->text(), QStringLiteral("123 456 789"));
    EXPECT_EQ(controls.pwd->text(), QStringLiteral("p-w d!"));
}

TEST(PasswordWndTest, IssueListsOtherFirstThenTickedDevicesInReverse)
{
    PasswordWnd form;
    FormControls controls(form);
    // With nothing ticked the issue is still a valid JSON array, not an empty string.
    EXPECT_EQ(form.BuildIssue(), "[\n]\n");

    controls.Tick(kCamera, true);
    controls.Tick(kHeadphone, true);
    controls.Tick(kOther, true);
    Type(controls.other_text, QStringLiteral("abc"));
    // The comparison is exact, so indentation, key order and the final line break all count.
    // Devices carry an empty description; just "other" carries the typed text. Its "text" value
    // has no trailing space, unlike the label of the box.
    const std::string expected =
        u8R"([
    {
        "description": "abc",
        "id": "other",
        "text": "其他"
    },
    {
        "description": "",
        "id": "headphone",
        "text": "耳机"
    },
    {
        "description": "",
        "id": "camera",
        "text": "摄像头"
    }
]
)";
    EXPECT_EQ(form.BuildIssue(), expected);

    // The field still holds "abc", but without the tick the "other" entry must leave the issue.
    controls.Tick(kOther, false);
    controls.Tick(kCamera, false);
    controls.Tick(kMicrophone, true);
    // Headphone was ticked before microphone and is still listed first, so the order does not
    // follow the ticking. It is fixed: headphone, microphone, camera.
    EXPECT_EQ(form.BuildIssue(), std::string(u8R"([
    {
        "description": "",
        "id": "headphone",
        "text": "耳机"
    },
    {
        "description": "",
        "id": "microphone",
        "text": "麦克风"
    }
]
)"));
}

TEST(PasswordWndTest, OtherTextWithQuotesIsEscapedInTheIssue)
{
    PasswordWnd form;
    FormControls controls(form);
    controls.Tick(kOther, true);
    Type(controls.other_text, QStringLiteral("a\"b\\c"));
    // The typed text is a"b\c. In JSON the quote and the backslash each gain a backslash; the raw
    // string literal lets the expected text be written just as it appears in the output.
    EXPECT_NE(form.BuildIssue().find(R"("description": "a\"b\\c")"), std::string::npos);
}

TEST(PasswordWndTest, CommitEndsWithOkAndKeepsTheTexts)
{
    PasswordWnd form;
    FormControls controls(form);
    QSignalSpy closed(&form, &PasswordWnd::SigClose);
    // Shown first, so that being invisible later proves that the commit closed it.
    form.show();
    Type(controls.uid, QStringLiteral("12345"));
    Type(controls.pwd, QStringLiteral("pw12"));
    controls.Tick(kCamera, true);
    ASSERT_TRUE(controls.commit->isEnabled());
    controls.commit->click();
    EXPECT_EQ(form.result(), QMessageBox::Ok);
    // The number is checked beside the enum name, which pins the value that callers of the form
    // receive.
    EXPECT_EQ(form.result(), 1024);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.GetCommittedUid(), QStringLiteral("12345"));
    EXPECT_EQ(form.GetCommittedPwd(), QStringLiteral("pw12"));
    ASSERT_EQ(closed.count(), 1);
    // The signal's argument tells the endings apart: 1 after a commit, 0 after the close button.
    EXPECT_EQ(closed.at(0).at(0).toInt(), 1);

    // Reset clears the committed copies as well as the fields and ticks, and the button goes off
    // with them.
    form.Reset();
    EXPECT_TRUE(form.GetCommittedUid().isEmpty());
    EXPECT_TRUE(form.GetCommittedPwd().isEmpty());
    EXPECT_TRUE(controls.uid->text().isEmpty());
    EXPECT_TRUE(controls.pwd->text().isEmpty());
    EXPECT_FALSE(controls.boxes.value(kCamera)->isChecked());
    EXPECT_FALSE(controls.commit->isEnabled());
}

TEST(PasswordWndTest, CommitWithAnEmptyFieldDoesNotEndTheForm)
{
    PasswordWnd form;
    FormControls controls(form);
    QSignalSpy closed(&form, &PasswordWnd::SigClose);
    form.show();
    form.OnGetAccount(L"12345", L"");
    // The slot is called directly because the button is disabled without a password, and a click
    // on a disabled button does nothing.
    form.OnCommitClicked(false);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(form.GetCommittedUid().isEmpty());
    // SigClose(1) is emitted even though the form stays open with result 0 and commits nothing. A
    // listener cannot take the signal alone as proof that the form has ended.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toInt(), 1);
}

TEST(PasswordWndTest, CloseButtonEndsWithCancel)
{
    PasswordWnd form;
    FormControls controls(form);
    QSignalSpy closed(&form, &PasswordWnd::SigClose);
    form.show();
    controls.close->click();
    EXPECT_EQ(form.result(), QMessageBox::Cancel);
    // Cancel as a plain number, distinct from the 1024 of a commit and the 0 of a form that has
    // not ended.
    EXPECT_EQ(form.result(), 4194304);
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toInt(), 0);
}

TEST(PasswordWndTest, FocusRestylesTheFieldItsFrameAndLabel)
{
    PasswordWnd form;
    FormControls controls(form);
    form.show();
    QApplication::setActiveWindow(&form);
    // Widgets get focus events only in the active window, so without this wait the style checks
    // below could run before any restyling.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QString focus_picture =
        UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/remotehelp/edit-focus-in.png");

    controls.uid->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(controls.uid_frame->styleSheet(),
              QStringLiteral("QFrame#remotehelp_uid_frame{background-image: url(%1);}").arg(focus_picture));
    // Style sheets are compared character by character. The focused id field has a blank in
    // "padding-left: 5px", while its unfocused sheet and the password field's sheet have none.
    EXPECT_EQ(
        controls.uid->styleSheet(),
        QStringLiteral("QLineEdit{border: 1px solid #5e85c8;font-size: 14px;color: #505151;padding-left: "
                       "5px;}QLineEdit:hover{border-color: #5e85c8;}"));
    EXPECT_EQ(controls.labels.value("ID:")->styleSheet(), QStringLiteral("QLabel{color:#5e85c8;}"));

    // One move of the focus causes a focus-out on the id field and a focus-in on the password
    // field, so both sets of styles are checked after it.
    controls.pwd->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(controls.uid_frame->styleSheet(),
              QStringLiteral("QFrame#remotehelp_uid_frame{background-image: none;}"));
    EXPECT_EQ(controls.uid->styleSheet(),
              QStringLiteral("QLineEdit{border: 1px solid #8e96a5;font-size: 14px;color: "
                             "#505151;padding-left:5px;}QLineEdit:hover{border-color: #5e85c8;}"));
    EXPECT_EQ(controls.labels.value("ID:")->styleSheet(), QStringLiteral("QLabel{color:#505151;}"));
    EXPECT_EQ(controls.pwd_frame->styleSheet(),
              QStringLiteral("QFrame#remotehelp_pwd_frame{background-image: url(%1);}").arg(focus_picture));
    EXPECT_EQ(controls.pwd->styleSheet(),
              QStringLiteral("QLineEdit{border: 1px solid #5e85c8;font-size: 14px;color: "
                             "#505151;padding-left:5px;}QLineEdit:hover{border-color: #5e85c8;}"));
    EXPECT_EQ(controls.labels.value(QStringLiteral("密码:"))->styleSheet(),
              QStringLiteral("QLabel{color:#5e85c8;}"));

    // Moving back covers the remaining direction, the password field losing the focus.
    controls.uid->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(controls.pwd_frame->styleSheet(),
              QStringLiteral("QFrame#remotehelp_pwd_frame{background-image: none;}"));
    EXPECT_EQ(controls.labels.value(QStringLiteral("密码:"))->styleSheet(),
              QStringLiteral("QLabel{color:#505151;}"));
}

// The controller destroys the form when its run ends, possibly with the
// focus still in a field: the field's focus-out must not reach the form.
TEST(PasswordWndTest, DestroyedWithTheFocusInAFieldIsSafe)
{
    // Held by pointer so that the test can destroy the form at a chosen moment; the pointers in
    // controls dangle from then on.
    auto form = std::make_unique<PasswordWnd>();
    FormControls controls(*form);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Type(controls.pwd, QStringLiteral("ab"));
    controls.pwd->setFocus(Qt::TabFocusReason);
    // Without the focus in the field, destroying the form would not exercise the focus-out at all.
    ASSERT_TRUE(controls.pwd->hasFocus());
    form.reset();
    // Runs whatever is still queued after the destruction. There is nothing to compare: the test
    // passes if no handler touches the destroyed form.
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace velqo
