// The chat panel with its real page: lines from peers reach the page as
// text, never as markup; the input sends on Return and on the button.
#include "mirolan/board/text_edit_ex.h"
#include "mirolan/classroom/widgets/chat_widget.h"
#include "mirolan/classroom/widgets/web_chat_widget.h"
#include "tests/mirolan/classroom/widgets/chat_page_probe.h"
#include "tests/support/wait_until.h"
#include "tests/mirolan/classroom/local_uid.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace velqo::test {
namespace {

// Feeds chat lines into a ChatWidget and reads back what its web page shows, then checks the input
// box, the send button and the signals. Lines enter through OnRecviceChatMessage and reach the
// page asynchronously, so a test first waits for the expected number of lines and only then
// queries the document by script. The ChatPageTest cases share one panel with one loaded page,
// emptied before each case. The last two tests build widgets of their own, for lines sent during
// loading and for the panel's shape.
constexpr uint kLocalUid = 1001;
constexpr uint kPeerUid = 2002;

// Building the payload through QJsonObject escapes quotes, line breaks and markup in the text, so
// whatever a test passes stays valid JSON. Payload(1, "t") gives {"msg":"t","role":1}.
QString Payload(int role, const QString& text)
{
    QJsonObject object;
    object.insert(QStringLiteral("role"), role);
    object.insert(QStringLiteral("msg"), text);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class ChatPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::SetLocalAgoraUid(kLocalUid);
        chat_ = new ChatWidget();
        chat_->resize(327, 500);
        chat_->show();
        // Waits until the page has finished loading, so the tests of this suite can query the
        // document straight away.
        ASSERT_TRUE(LoadInstalledChatPage(*chat_));
    }
    static void TearDownTestSuite()
    {
        delete chat_;
        chat_ = nullptr;
        test::SetLocalAgoraUid(0);
    }
    void SetUp() override
    {
        ASSERT_NE(chat_, nullptr);
        // Removes the lines left by the previous test, as the page is shared. EvalInChatPage waits
        // for the script's answer, so the clearing comes before the test body. Only the chat
        // element is emptied; script variables on the page's window live on.
        EvalInChatPage(*chat_, QStringLiteral("document.getElementById('chat').textContent = ''"));
    }

    // The page's lines as "name|message|classes".
    static QStringList Lines()
    {
        // The script returns an array of strings, which arrives as a variant list and converts to
        // a QStringList in document order.
        return EvalInChatPage(*chat_,
                              QStringLiteral("Array.from(document.querySelectorAll('#chat .line')).map("
                                             "l => l.querySelector('.name').textContent + '|' + "
                                             "l.querySelector('.message').textContent + '|' + l.className)"))
            .toStringList();
    }

    static ChatWidget* chat_;
};

ChatWidget* ChatPageTest::chat_ = nullptr;

TEST_F(ChatPageTest, PanelOpensThePageOfTheProgramFolder)
{
    // Made in a test program, the panel asks for the page beside that
    // program; the view itself was pointed at the installed one above.
    ChatWidget other;
    const QString expected =
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/html/chat/chat.html").toString();
    // Only the address is compared; whether a page could be loaded from there is not part of this
    // check.
    ASSERT_TRUE(WaitUntil([&] { return other.GetWebChatWidget()->url() == expected; }, 20000))
        << other.GetWebChatWidget()->url().toStdString();
}

TEST_F(ChatPageTest, MarkupFromAPeerShowsAsLiteralText)
{
    // Holds two ways of running script: a script element, and an image whose failed load fires
    // onerror. They would set different values, so a failing check tells which one ran.
    const QString hostile = QStringLiteral(
        "<script>window.chatPwned = 1</script><b>bold</b><img src=x onerror=\"window.chatPwned = 2\">");
    chat_->OnRecviceChatMessage(kPeerUid, QStringLiteral("<i>Eve</i>"), Payload(1, hostile));
    ASSERT_TRUE(WaitChatLines(*chat_, 1));
    // The sender's name carries markup too and must come through literally, with the role title
    // added behind the closing tag.
    EXPECT_EQ(Lines(),
              QStringList{QStringLiteral("<i>Eve</i>学生|") + hostile + QStringLiteral("|line student")});
    // Nothing of it became an element, and no script ran.
    EXPECT_EQ(
        EvalInChatPage(*chat_, QStringLiteral("document.querySelectorAll('#chat script, #chat b, #chat i, "
                                              "#chat img').length"))
            .toInt(),
        0);
    // String() turns a missing variable into the text "undefined", which can be compared, where a
    // bare undefined would arrive as an invalid variant.
    EXPECT_EQ(EvalInChatPage(*chat_, QStringLiteral("String(window.chatPwned)")).toString(), "undefined");
}

// A mark names an own line by its number among the own lines: the peer's
// lines between them do not count; it shows "未送达" until taken away, and
// a number past the own lines marks nothing.
TEST_F(ChatPageTest, AnOwnLineIsMarkedUndeliveredUntilTheMarkIsTakenAway)
{
    for (const auto& [uid, text] : {std::pair{kLocalUid, "one"}, std::pair{kPeerUid, "peer"},
                                    std::pair{kLocalUid, "two"}, std::pair{kLocalUid, "three"}})
        chat_->OnRecviceChatMessage(uid, QStringLiteral("名"), Payload(1, QString::fromUtf8(text)));
    ASSERT_TRUE(WaitChatLines(*chat_, 4));
    // Gives "message:display:note" for each marked line, joined by commas. The computed display
    // value is included because the note's element exists in unmarked own lines as well.
    const auto marked = [] {
        return EvalInChatPage(
                   *chat_,
                   QStringLiteral("Array.from(document.querySelectorAll('#chat .line.undelivered')).map("
                                  "l => l.querySelector('.message').textContent + ':' + "
                                  "getComputedStyle(l.querySelector('.undelivered-note')).display + "
                                  "':' + l.querySelector('.undelivered-note').textContent).join(',')"))
            .toString();
    };
    // Counting starts at 0 among the own lines: "one" is 0, "two" is 1 and "three" is 2, with the
    // peer's line skipped.
    chat_->MarkOwnLine(1, true);
    ASSERT_TRUE(WaitUntil([&] { return !marked().isEmpty(); }, 5000));
    EXPECT_EQ(marked(), QStringLiteral("two:block:未送达"));
    // Only three own lines exist, so 7 is out of range. Had it marked a line, the list would not
    // become empty once mark 1 is taken away.
    chat_->MarkOwnLine(7, true);
    chat_->MarkOwnLine(1, false);
    ASSERT_TRUE(WaitUntil([&] { return marked().isEmpty(); }, 5000)) << marked().toStdString();
    // The note of an own line is there, hidden.
    EXPECT_EQ(EvalInChatPage(*chat_, QStringLiteral("getComputedStyle(document.querySelector("
                                                    "'#chat .line.self .undelivered-note')).display"))
                  .toString(),
              "none");
}

TEST_F(ChatPageTest, LinesCarryRoleNamesAndTheOwnFlag)
{
    // Roles 0, 3 and 4 share the teacher class, 1 is the student, and the remaining ones,
    // including the unknown 9, fall under "other". The local uid adds "self" behind the role
    // class.
    const struct {
        uint uid;
        int role;
        const char* line;
    } cases[] = {
        {kPeerUid, 0, "王老师|t|line teacher"},       {kPeerUid, 3, "王老师|t|line teacher"},
        {kPeerUid, 4, "王老师|t|line teacher"},       {kPeerUid, 1, "王学生|t|line student"},
        {kPeerUid, 2, "王监课|t|line other"},         {kPeerUid, 5, "王技术支持|t|line other"},
        {kPeerUid, 6, "王家长|t|line other"},         {kPeerUid, 9, "王|t|line other"},
        {kLocalUid, 0, "王老师|t|line teacher self"},
    };
    QStringList expected;
    for (const auto& c : cases) {
        chat_->OnRecviceChatMessage(c.uid, QStringLiteral("王"), Payload(c.role, QStringLiteral("t")));
        expected << QString::fromUtf8(c.line);
    }
    ASSERT_TRUE(WaitChatLines(*chat_, int(expected.size())));
    EXPECT_EQ(Lines(), expected);
}

TEST_F(ChatPageTest, MalformedPayloadsShowNothing)
{
    for (const char* payload : {"not json", "[1, 2]", "\"text\"", "{\"role\": 1, \"msg\": "})
        chat_->OnRecviceChatMessage(kPeerUid, QStringLiteral("x"), QString::fromUtf8(payload));
    // This valid line closes the sequence: once it shows, the malformed ones before it have had
    // their turn, so finding it alone proves that they produced nothing.
    chat_->OnRecviceChatMessage(kPeerUid, QStringLiteral("end"), Payload(1, QStringLiteral("last")));
    ASSERT_TRUE(WaitChatLines(*chat_, 1));
    EXPECT_EQ(Lines(), QStringList{QStringLiteral("end学生|last|line student")});
}

TEST_F(ChatPageTest, LongAndMultiLineTextArrivesWhole)
{
    // Combines line breaks, a character outside the basic plane and 3000 further characters, so
    // truncation or lost breaks would show in the comparison.
    const QString text = QStringLiteral("第一行\n第二行 😀 ") + QString(3000, QLatin1Char('x'));
    chat_->OnRecviceChatMessage(kPeerUid, QStringLiteral("p"), Payload(1, text));
    ASSERT_TRUE(WaitChatLines(*chat_, 1));
    EXPECT_EQ(EvalInChatPage(*chat_, QStringLiteral("document.querySelector('#chat .message').textContent"))
                  .toString(),
              text);
}

TEST_F(ChatPageTest, SampleLineIsAnOwnTeacherHello)
{
    chat_->GetWebChatWidget()->AppendSampleChat();
    ASSERT_TRUE(WaitChatLines(*chat_, 1));
    // The sample has no sender name and gets no role title, which is why the expected text starts
    // with the separator.
    EXPECT_EQ(Lines(), QStringList{QStringLiteral("|Hello|line teacher self")});
}

// Sends the key press directly to the widget and returns after it was handled, so neither focus
// nor an event loop is needed.
void PressReturn(QWidget* target, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, modifiers);
    QCoreApplication::sendEvent(target, &press);
}

TEST_F(ChatPageTest, ReturnAndTheButtonSendTypedTextOnly)
{
    QSignalSpy sent(chat_, &ChatWidget::SigSendChatMessage);
    TextEditEx* input = chat_->GetInputEdit();
    // With an empty box, neither Return nor the button may emit the signal.
    input->clear();
    PressReturn(input);
    chat_->GetSendButton()->click();
    EXPECT_EQ(sent.count(), 0);

    input->setPlainText(QStringLiteral("第一"));
    // setPlainText leaves the cursor at the start, so without this move the line break would go in
    // front of the text.
    input->moveCursor(QTextCursor::End);
    // Return with Control inserts a line break instead of sending, which is where the "\n" in the
    // sent text comes from.
    PressReturn(input, Qt::ControlModifier);
    EXPECT_EQ(sent.count(), 0);
    input->insertPlainText(QStringLiteral("第二"));
    PressReturn(input);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toString(), QStringLiteral("第一\n第二"));
    EXPECT_TRUE(input->toPlainText().isEmpty());

    input->setPlainText(QStringLiteral("again"));
    chat_->GetSendButton()->click();
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent.at(1).at(0).toString(), QStringLiteral("again"));
}

// Lines that arrive while the page is still loading wait for it.
TEST(ChatPageLoading, LinesBeforeThePageIsUpAreShownOnceItIs)
{
    AllowedPages::AllowFolder(QStringLiteral(MIROLAN_PROGRAM_DIR "/html"));
    WebChatWidget page(QUrl::fromLocalFile(InstalledChatPage()).toString());
    page.show();
    ChatMessageItem item;
    item.username = "early";
    item.message = "first";
    // No wait for the page comes before this call. The item is then reused with another text, so
    // the first message must be taken over at the time of the call for "first,second" to appear.
    page.AppendChat(item);
    item.message = "second";
    page.AppendChat(item);
    ASSERT_TRUE(WaitChatLines(page, 2));
    EXPECT_EQ(EvalInChatPage(page, QStringLiteral("Array.from(document.querySelectorAll('#chat .message'))"
                                                  ".map(m => m.textContent).join(',')"))
                  .toString(),
              "first,second");
}

TEST(ChatWidgetShape, InputGroupsAndSignalOrder)
{
    ChatWidget chat;
    EXPECT_EQ(chat.GetEmojFrame()->objectName(), "EmojFrame");
    EXPECT_EQ(chat.GetEmojFrame()->height(), 20);
    EXPECT_EQ(chat.GetEditFrame()->objectName(), "EditFrame");
    EXPECT_EQ(chat.GetSendButton()->text(), QStringLiteral("发送"));
    EXPECT_EQ(chat.GetSendButton()->size(), QSize(54, 26));
    EXPECT_EQ(chat.GetInputEdit()->maximumHeight(), 89);
    // A child of a hidden window reports itself as not visible, so the panel has to be shown
    // before isVisible means anything.
    chat.show();
    chat.SetInputVisible(false);
    EXPECT_FALSE(chat.GetInputEdit()->isVisible());
    EXPECT_FALSE(chat.GetSendButton()->isVisible());
    chat.SetInputVisible(true);
    EXPECT_TRUE(chat.GetInputEdit()->isVisible());
    const QMetaObject* meta = chat.metaObject();
    // Skips the methods inherited from the base classes. The order is checked because meta-object
    // indices follow it, signals before slots.
    const int first = meta->methodOffset();
    ASSERT_EQ(meta->methodCount() - first, 3);
    EXPECT_EQ(QByteArray(meta->method(first).methodSignature()), "SigSendChatMessage(QString)");
    EXPECT_EQ(QByteArray(meta->method(first + 1).methodSignature()), "OnSendButton()");
    EXPECT_EQ(QByteArray(meta->method(first + 2).methodSignature()),
              "OnRecviceChatMessage(uint,QString,QString)");
}

}  // namespace
}  // namespace velqo::test
