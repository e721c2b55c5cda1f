/*
 * Pins the exact text StructJsonWriter produces for records: member order, escaping, number
 * ranges, nesting and null. Members appear in the order their Meta lists them, and unset ones are
 * written with their defaults instead of being dropped. Within a test one writer serves several
 * calls, so text left over from an earlier call would break the next expectation.
 */
#include "libcomms/struct_json_writer.h"

#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/api/remote_help_records.h"
#include "tests/libcomms/struct_json_test_records.h"

#include <gtest/gtest.h>

#include <string>

namespace velqo {
namespace {

using test::Maybe;
using test::Queue;
using test::Task;

TEST(StructJsonWriter, WritesRequestBodiesInMetaOrder)
{
    StructJsonWriter writer;
    EXPECT_EQ(writer.Serialize(CancelRmtHelpRequest()), R"({"token":"","technicalAssistanceUuid":""})");

    DelayCourseRequest delay;
    delay.set_token("t");
    delay.set_courseUuid("c-1");
    delay.set_overtime(15);
    EXPECT_EQ(writer.Serialize(delay), R"({"token":"t","courseUuid":"c-1","overtime":15})");
    // The writer is reset between texts; Write is the same entry point.
    EXPECT_EQ(writer.Write(delay), writer.Serialize(delay));
    // GetString gives the text of the latest call. The order in which the two calls above run is
    // unspecified, but both produce the same text.
    EXPECT_STREQ(writer.GetString(), R"({"token":"t","courseUuid":"c-1","overtime":15})");
}

TEST(StructJsonWriter, EscapesLikeRapidJsonAndKeepsOtherBytes)
{
    struct Case {
        std::string text;
        std::string json;
    };
    // The first literal is split because \x01 followed directly by e would be read as the single
    // escape \x01e. Its length 9 counts the control byte. The other rows show that a slash stays
    // as it is, that invalid UTF-8 passes through unchanged, and that text ends at the first NUL:
    // of the 8 bytes in the last row only "cut" is written.
    const Case cases[] = {
        {std::string("a\"b\\c\td\x01"
                     "e",
                     9),
         R"("a\"b\\c\td\u0001e")"},
        {"\b\f\n\r\x1f/", R"("\b\f\n\r\u001F/")"},
        {"中文课程", "\"中文课程\""},
        {std::string("\xff\xfe bad utf8"), "\"\xff\xfe bad utf8\""},
        {std::string("cut\0here", 8), R"("cut")"},
    };
    StructJsonWriter writer;
    for (const Case& c : cases) {
        CancelRmtHelpRequest request;
        request.set_token(c.text);
        EXPECT_EQ(writer.Serialize(request), "{\"token\":" + c.json + R"(,"technicalAssistanceUuid":""})");
    }
    CancelRmtHelpRequest large;
    large.set_token(std::string(20000, 'x'));
    // The body with two empty strings is 41 characters long, quotes and braces included, so the
    // total shows that none of the 20000 was lost.
    EXPECT_EQ(writer.Serialize(large).size(), 20000u + 41u);
}

TEST(StructJsonWriter, WritesNestedRecordsAndTheKeyedForm)
{
    CoursewareImgResponse reply;
    reply.hasError = true;
    reply.code = 602;
    // The slashes must come out unescaped. The members not set here, such as message and width,
    // appear in the body as empty text and 0.
    reply.data.coursewareUrl = "http://127.0.0.1/p1.png";
    reply.data.coursewarePath = "/tmp/p1.png";
    reply.data.height = 720;
    StructJsonWriter writer;
    const std::string body =
        R"({"hasError":true,"code":602,"message":"","data":{"coursewareUrl":"http://127.0.0.1/p1.png",)"
        R"("coursewarePath":"/tmp/p1.png","width":0,"height":720,"courseware_id":""}})";
    EXPECT_EQ(writer.Serialize(reply), body);
    // The keyed form must contain the same body, wrapped in an object with one member.
    EXPECT_EQ(writer.Serialize(reply, "reply"), "{\"reply\":" + body + "}");
}

TEST(StructJsonWriter, WritesListsAndEveryNumberKind)
{
    Queue queue;
    queue.work_list.push_back(Task{"a.pptx", 1, true});
    queue.work_list.push_back(Task{"b.doc", -2, false});
    // 4294967295 is the largest uint32_t, and the size below is the largest uint64_t. Written as
    // signed values of the same width, both would come out as -1.
    queue.ids = {7, 4294967295u};
    queue.stamp = -1234567890123LL;
    queue.size = 18446744073709551615ULL;
    StructJsonWriter writer;
    EXPECT_EQ(writer.Serialize(queue),
              R"({"work_list":[{"origin_path":"a.pptx","task_id":1,"done":true},)"
              R"({"origin_path":"b.doc","task_id":-2,"done":false}],"buf_list":[],"ids":[7,4294967295],)"
              R"("stamp":-1234567890123,"size":18446744073709551615,"count":0,)"
              R"("current":{"origin_path":"","task_id":-1,"done":false}})");
}

TEST(StructJsonWriter, WritesAnEmptyOptionalAsNull)
{
    StructJsonWriter writer;
    EXPECT_EQ(writer.Serialize(Maybe()), R"({"tasks":null,"id":null,"name":null})");
    Maybe full;
    full.tasks = std::vector<Task>{Task{"a", 1, true}};
    // Whether a value is present decides, not what it is: 0 and empty text are written as such,
    // and only an empty optional becomes null.
    full.id = 0;
    full.name = "";
    EXPECT_EQ(writer.Serialize(full),
              R"({"tasks":[{"origin_path":"a","task_id":1,"done":true}],"id":0,"name":""})");
}

}  // namespace
}  // namespace velqo
