// Chat payloads turned into the lines the chat shows, and the list-based
// chat panel.
#include "mirolan/classroom/widgets/c_chat_widget.h"
#include "mirolan/classroom/widgets/chat_line.h"
#include "tests/mirolan/classroom/local_uid.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Turns JSON chat payloads into ChatMessageItem lines and checks what lands in each field, then
// adds such lines to the list-based panel and inspects its rows. MakeChatLine combines the
// sender's uid, name and payload, while ParseChatPayload takes the payload alone. The fixture sets
// the local uid to 77 before each of its tests and back to 0 afterwards, because the self flag
// depends on that shared value.
class ChatLineTest : public ::testing::Test {
protected:
    void SetUp() override { test::SetLocalAgoraUid(77u); }
    void TearDown() override { test::SetLocalAgoraUid(0); }
};

TEST_F(ChatLineTest, RoleNumbersGiveTheirNamesAndOnlyTheLocalUidIsSelf)
{
    // The name is followed by the role's title, so "张" with role 1 becomes "张学生", while roles
    // without a title add nothing. A missing or non-numeric role counts as 0, and 1e12, too large
    // for int32_t, comes out as -1.
    const struct {
        const char* payload;
        uint32_t uid;
        const char* username;
        int32_t role;
        bool self;
    } cases[] = {
        {R"({"role":0,"msg":"hi"})", 5, "张老师", 0, false},
        {R"({"role":1,"msg":"hi"})", 5, "张学生", 1, false},
        {R"({"role":2,"msg":"hi"})", 5, "张监课", 2, false},
        {R"({"role":3,"msg":"hi"})", 5, "张老师", 3, false},
        {R"({"role":4,"msg":"hi"})", 5, "张老师", 4, false},
        {R"({"role":5,"msg":"hi"})", 5, "张技术支持", 5, false},
        {R"({"role":6,"msg":"hi"})", 5, "张家长", 6, false},
        {R"({"role":7,"msg":"hi"})", 5, "张", 7, false},
        {R"({"role":-1,"msg":"hi"})", 5, "张", -1, false},
        {R"({"role":1e12,"msg":"hi"})", 5, "张", -1, false},
        {R"({"role":"1","msg":"hi"})", 5, "张老师", 0, false},
        {R"({"msg":"hi","extra":true})", 5, "张老师", 0, false},
        {R"({"role":1,"msg":"hi"})", 77, "张学生", 1, true},
    };
    for (const auto& c : cases) {
        ChatMessageItem line;
        ASSERT_TRUE(MakeChatLine(c.uid, QStringLiteral("张"), QString::fromUtf8(c.payload), line))
            << c.payload;
        EXPECT_EQ(line.username, c.username) << c.payload;
        EXPECT_EQ(line.role, c.role) << c.payload;
        EXPECT_EQ(line.isself, c.self) << c.payload;
        EXPECT_EQ(line.message, "hi") << c.payload;
    }
}

TEST_F(ChatLineTest, TextOtherThanAJsonObjectMakesNoLine)
{
    for (const char* payload : {"", "hello", "[1]", "42", "{\"role\":1", "null"}) {
        ChatMessageItem line;
        // A rejected payload must leave the caller's item untouched. "42", "null" and "[1]" are
        // valid JSON but not objects, so they are refused like broken text.
        line.username = "kept";
        EXPECT_FALSE(MakeChatLine(5, QStringLiteral("n"), QString::fromUtf8(payload), line)) << payload;
        EXPECT_EQ(line.username, "kept");
    }
}

TEST_F(ChatLineTest, MessageTextIsTakenAsItIs)
{
    ChatMessageItem line;
    ASSERT_TRUE(MakeChatLine(5, QStringLiteral("n"),
                             QStringLiteral(R"({"role":1,"msg":"<b>x</b>\n\"y\" 😀"})"), line));
    EXPECT_EQ(line.message, "<b>x</b>\n\"y\" 😀");
    // The same item is reused, so the empty text below shows that a msg which is not a string
    // overwrites the earlier message.
    ASSERT_TRUE(MakeChatLine(5, QStringLiteral("n"), QStringLiteral(R"({"role":1,"msg":5})"), line));
    EXPECT_EQ(line.message, "");
}

TEST_F(ChatLineTest, PayloadParserReadsRoleAndTextOnly)
{
    ChatMessageItem line;
    // Filled in beforehand to show that parsing leaves the name and the self flag alone.
    line.username = "name";
    line.isself = true;
    ASSERT_TRUE(ParseChatPayload(R"({"role":2,"msg":"文字"})", line));
    EXPECT_EQ(line.role, 2);
    EXPECT_EQ(line.message, "文字");
    EXPECT_EQ(line.username, "name");
    EXPECT_TRUE(line.isself);
    EXPECT_FALSE(ParseChatPayload("nope", line));
}

TEST(ChatRoleName, KnownAndUnknownRoles)
{
    bool known = false;
    EXPECT_EQ(ChatRoleName(5, &known), QStringLiteral("技术支持"));
    EXPECT_TRUE(known);
    // The flag is still true from the call above, so an unknown role has to write false to it.
    EXPECT_EQ(ChatRoleName(99, &known), QString());
    EXPECT_FALSE(known);
}

TEST(CChatWidget, RowsFollowTheLinesAndKeepAVisibleHeight)
{
    CChatWidget chat;
    chat.resize(300, 400);
    ChatMessageItem line;
    line.username = "a";
    line.message = "short";
    chat.AddChatMessage(line);
    line.isself = true;
    // 600 characters cannot fit on one row of a panel 300 wide, so this row has to grow taller
    // than the short one.
    line.message = std::string(600, 'w');
    chat.AddChatMessage(line);
    QListWidget* list = chat.GetListWidget();
    ASSERT_EQ(list->count(), 2);
    EXPECT_GT(list->item(0)->sizeHint().height(), 0);
    EXPECT_GT(list->item(1)->sizeHint().height(), list->item(0)->sizeHint().height());
    EXPECT_NE(list->itemWidget(list->item(1)), nullptr);
    EXPECT_EQ(list->spacing(), 10);
}

}  // namespace
}  // namespace velqo
