/*
 * Checks the replies and requests for recording, the chat message writer and the heartbeat writer.
 * Replies are parsed from text and compared by field; requests and messages are filled in and
 * compared with their exact JSON. Written keys come out in alphabetical order, whatever order the
 * fields were set in.
 */
#include "libbedrock/api/chat_message_records.h"
#include "libbedrock/api/recording_records.h"
#include "libbedrock/api/session_records.h"

#include <gtest/gtest.h>

namespace velqo {
namespace {

// The data part is ignored whatever its shape: the number 7 does no harm, and a fileName sent by
// the server leaves the field empty.
TEST(RecordingRepliesTest, OnlyTheEnvelopeIsRead)
{
    StartRecordResponseEx start;
    StopRecordResponseEx stop;
    UploadRecordFileResponseEx upload;
    const char* text = R"({"hasError":false,"code":200,"message":"ok","data":7})";
    EXPECT_TRUE(start.Deserialize(text));
    EXPECT_TRUE(stop.Deserialize(text));
    EXPECT_TRUE(upload.Deserialize(R"({"hasError":true,"code":500,"message":"x","data":{"fileName":"b"}})"));
    EXPECT_EQ(start.GetParseObject().message, "ok");
    EXPECT_EQ(stop.GetParseObject().code, 200);
    EXPECT_TRUE(upload.GetParseObject().hasError);
    EXPECT_EQ(upload.GetParseObject().data.fileName, "");
    EXPECT_FALSE(start.Deserialize("[1]"));
    EXPECT_FALSE(upload.Deserialize("oops"));
}

template <typename Base>
class RecordWriter : public Base {
public:
    bool Deserialize(const char*) override { return false; }
};

TEST(RecordingRequestWriterTest, FourOfEightKeys)
{
    RecordWriter<StartRecordRequestEx> start;
    StartRecordRequest& r = start.GetParseObjectRef();
    // The list holds pointers to member functions, and auto needs them all to have one type. A
    // setter with another parameter type would not compile here and needs its own call.
    for (auto setter : {&StartRecordRequest::set_token, &StartRecordRequest::set_recordId,
                        &StartRecordRequest::set_signallingChannelId, &StartRecordRequest::set_commChannelId,
                        &StartRecordRequest::set_courseUuid, &StartRecordRequest::set_idleLimitSec,
                        &StartRecordRequest::set_recordRole, &StartRecordRequest::set_recordRoleUid})
        (r.*setter)("v");
    EXPECT_EQ(start.Serialize(), R"({"commChannelId":"v","courseUuid":"v","recordId":"v","token":"v"})");
    RecordWriter<StopRecordRequestEx> stop;
    // Nothing was set, yet both keys appear: empty texts are written, not dropped.
    EXPECT_EQ(stop.Serialize(), R"({"courseUuid":"","token":""})");
}

TEST(ChatMessageItemTest, WritesSortedKeysAndEscapes)
{
    ChatMessageItemEx writer;
    ChatMessageItem item;
    item.isself = true;
    item.username = "A";
    item.message = "hi";
    item.role = 1;
    writer.SetParseObject(item);
    EXPECT_EQ(writer.Serialize(), R"({"isself":true,"message":"hi","role":1,"username":"A"})");

    item.isself = false;
    item.username = "老师😀";
    item.message = "say \"x\\y\"\t\x01";
    item.role = -2;
    writer.SetParseObject(item);
    EXPECT_EQ(writer.Serialize(),
              "{\"isself\":false,\"message\":\"say \\\"x\\\\y\\\"\\t\\u0001\",\"role\":-2,"
              "\"username\":\"老师😀\"}");
    // This type is written but not read: even valid JSON is refused, and the record keeps its
    // earlier values.
    EXPECT_FALSE(writer.Deserialize(R"({"isself":true})"));
    EXPECT_EQ(writer.GetParseObject().username, "老师😀");
}

TEST(HeartbeatWriterTest, FixedAnswers)
{
    ClientHeartbeatRequestEx writer;
    // The type is set to show that it does not reach the output, which stays an empty object.
    writer.GetParseObjectRef().type = 2;
    EXPECT_EQ(writer.Serialize(), "{}");
    EXPECT_FALSE(writer.Deserialize("{}"));
}

}  // namespace
}  // namespace velqo
