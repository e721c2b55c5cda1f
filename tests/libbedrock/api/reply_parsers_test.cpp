// What every reply parser shares: a text that is not a JSON object fails and
// leaves the envelope as it was, a JSON object sets it, and Serialize writes
// nothing. Each parser has its own Deserialize, so each is checked.
#include "libbedrock/api/course_list_records.h"
#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/api/device_report_records.h"
#include "libbedrock/api/feedback_records.h"
#include "libbedrock/api/login_records.h"
#include "libbedrock/api/member_records.h"
#include "libbedrock/api/recording_records.h"
#include "libbedrock/api/remote_help_records.h"

#include <gtest/gtest.h>

namespace velqo {
namespace {

template <typename Parser>
class ReplyParserTest : public ::testing::Test {
};

using ReplyParsers = ::testing::Types<
    LoginResponseEx, RemoteHelpResponseEx, CancelRmtHelpResponseEx, QueryRmtHelpStateResponseEx,
    FeedbackResponseEx, StarCommentResponseEx, SaveDeviceInfoResponseEx, CourseListResponseEx,
    EnterCourseRoomResponseEx, FinishCourseResponseEx, DelayCourseResponseEx, AllAgoraUidResponseEx,
    AllAgoraUserResponseEx, CoursewareListResponseEx, CoursewareImgListResponseEx, CoursewareInfoResponseEx,
    CoursewareImgResponseEx, UploadCoursewareResponseEx, DeleteCoursewareResponseEx, StartRecordResponseEx,
    StopRecordResponseEx, UploadRecordFileResponseEx>;
TYPED_TEST_SUITE(ReplyParserTest, ReplyParsers);

TYPED_TEST(ReplyParserTest, NonObjectTextFailsAndKeepsTheEnvelope)
{
    for (const char* text : {"", "oops", "[1]", "null", "42", "{\"code\":1"}) {
        SCOPED_TRACE(text);
        TypeParam parser;
        auto& record = parser.GetParseObjectRef();
        record.hasError = true;
        record.code = -9;
        record.message = "old";
        EXPECT_FALSE(parser.Deserialize(text));
        EXPECT_TRUE(parser.GetParseObject().hasError);
        EXPECT_EQ(parser.GetParseObject().code, -9);
        EXPECT_EQ(parser.GetParseObject().message, "old");
    }
}

TYPED_TEST(ReplyParserTest, ObjectSetsTheEnvelopeAndSerializeIsEmpty)
{
    TypeParam parser;
    // "data" as an object: the shape every parser that reads data accepts.
    EXPECT_TRUE(parser.Deserialize(R"({"hasError":true,"code":601,"message":"网络😀","data":{}})"));
    EXPECT_TRUE(parser.GetParseObject().hasError);
    EXPECT_EQ(parser.GetParseObject().code, 601);
    EXPECT_EQ(parser.GetParseObject().message, "网络😀");
    EXPECT_EQ(parser.Serialize(), "");
}

}  // namespace
}  // namespace velqo
