/*
 * Checks the replies for remote help, star comments, feedback and device reports, with a focus on
 * what happens when data is missing or has another shape. Fields are given marker values before
 * parsing where it matters whether the parser resets them or leaves them alone. The answer differs
 * by reply: one empties its text, one fails and one ignores the part.
 */
#include "libbedrock/api/device_report_records.h"
#include "libbedrock/api/feedback_records.h"
#include "libbedrock/api/remote_help_records.h"

#include <gtest/gtest.h>

#include <optional>

namespace velqo {
namespace {

TEST(RemoteHelpResponseTest, DataIsTextOrEmpty)
{
    struct Case {
        const char* text;
        const char* data;
    };
    const Case cases[] = {
        {R"({"hasError":false,"code":200,"data":"help-1"})", "help-1"},
        {R"({"hasError":false,"code":200,"data":123})", ""},
        {R"({"hasError":false,"code":200})", ""},
        {R"({"data":{"a":1}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RemoteHelpResponseEx parser;
        // The old text makes a reset visible: a number, an object or a missing data must replace
        // it with an empty string, not leave it in place.
        parser.GetParseObjectRef().data = "previous";
        EXPECT_TRUE(parser.Deserialize(c.text));
        EXPECT_EQ(parser.GetParseObject().get_data(), c.data);
    }
}

TEST(QueryRmtHelpStateResponseTest, NeedsAnObject)
{
    struct Case {
        const char* data;
        bool result;
        int32_t status;  // -7: left as it was
    };
    // An object without the key succeeds and resets the status to 0, while null or an array fails
    // and leaves it at -7. Numbers in text are accepted, and 1.5 rounds to 2.
    const Case cases[] = {
        {R"({"assistanceStatus":1})", true, 1},
        {R"({"assistanceStatus":"2"})", true, 2},
        {R"({"assistanceStatus":1.5})", true, 2},
        {"{}", true, 0},
        {"null", false, -7},
        {"[1]", false, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        QueryRmtHelpStateResponseEx parser;
        parser.GetParseObjectRef().data.assistanceStatus = -7;
        const std::string text = std::string(R"({"hasError":false,"code":200,"data":)") + c.data + "}";
        EXPECT_EQ(parser.Deserialize(text.c_str()), c.result);
        EXPECT_EQ(parser.GetParseObject().get_data().assistanceStatus, c.status);
        // The envelope is filled in even when Deserialize returns false over the data part, so a
        // false result does not mean an untouched record.
        EXPECT_EQ(parser.GetParseObject().code, 200);
    }
}

// The list is never cleared between replies. The first adds two items, one of them empty for the
// bare 5; the second succeeds but adds nothing, as its data is no array; the third brings the
// count to 3. Reusing a parser therefore mixes old and new tags.
TEST(StarCommentResponseTest, AppendsTagsAcrossReplies)
{
    StarCommentResponseEx parser;
    ASSERT_TRUE(parser.Deserialize(R"({"data":[{"classAppraiseStarUuid":"u1","content":"认真"},5]})"));
    ASSERT_TRUE(parser.Deserialize(R"({"data":{"classAppraiseStarUuid":"ignored"}})"));
    ASSERT_TRUE(parser.Deserialize(R"({"data":[{"classAppraiseStarUuid":"u2","content":7}]})"));
    const auto& items = parser.GetParseObject().data;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].classAppraiseStarUuid, "u1");
    EXPECT_EQ(items[0].content, "认真");
    EXPECT_EQ(items[1].classAppraiseStarUuid, "");
    EXPECT_EQ(items[1].content, "");
    EXPECT_EQ(items[2].classAppraiseStarUuid, "u2");
    EXPECT_EQ(items[2].content, "");
}

TEST(EnvelopeOnlyRepliesTest, ReadTheEnvelope)
{
    const char* text = R"({"hasError":true,"code":500,"message":"x","data":{"a":1}})";
    CancelRmtHelpResponseEx cancel;
    FeedbackResponseEx feedback;
    SaveDeviceInfoResponseEx device;
    // The two comment replies use the template directly, without a subclass of their own.
    JsonSerializableQtImpl<StudentCommentResponse> student;
    JsonSerializableQtImpl<TeacherCommentResponse> teacher;
    EXPECT_TRUE(cancel.Deserialize(text));
    EXPECT_TRUE(feedback.Deserialize(text));
    EXPECT_TRUE(device.Deserialize(text));
    EXPECT_TRUE(student.Deserialize(text));
    EXPECT_TRUE(teacher.Deserialize(text));
    EXPECT_EQ(cancel.GetParseObject().code, 500);
    EXPECT_EQ(feedback.GetParseObject().message, "x");
    EXPECT_TRUE(feedback.GetParseObject().hasError);
    EXPECT_EQ(device.GetParseObject().get_code(), 500);
    EXPECT_EQ(student.GetParseObject().code, 500);
    EXPECT_EQ(teacher.GetParseObject().message, "x");
    EXPECT_FALSE(feedback.Deserialize("[1]"));
}

}  // namespace
}  // namespace velqo
