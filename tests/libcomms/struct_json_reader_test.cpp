/*
 * Checks how JSON text is turned back into records, and what is left of a record when the text is
 * broken, incomplete or of the wrong kind. Parse takes the text first and Read then fills a record
 * in place, so a record that already holds values shows which members the text left alone. ErrorOf
 * reduces a failure to its message, while ReadQueue returns the filled queue. Round trips compare
 * the text StructJsonWriter makes before and after.
 */
#include "libcomms/struct_json_reader.h"
#include "libcomms/struct_json_writer.h"

#include "tests/libcomms/struct_json_test_records.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace velqo {
namespace {

using test::Maybe;
using test::Queue;
using test::Task;

// Gives the message of the std::invalid_argument thrown by Parse or Read, or empty text when both
// succeed, so an empty expectation means success. Another exception type is not caught here and
// fails the calling test.
std::string ErrorOf(const std::string& text, bool first_member = false)
{
    try {
        StructJsonReader reader;
        reader.Parse(text);
        Queue queue;
        reader.Read(queue, first_member);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "";
}

// Takes the queue by value, so one prepared record can serve several reads without being changed.
// Errors are not caught, which makes an unexpected one fail the test.
Queue ReadQueue(const std::string& text, Queue queue = Queue())
{
    StructJsonReader reader;
    reader.Parse(text);
    reader.Read(queue);
    return queue;
}

TEST(StructJsonReader, ReadsBackWhatTheWriterWrote)
{
    Queue queue;
    queue.work_list.push_back(Task{"课件/a.pptx", 3, true});
    queue.buf_list.push_back(Task{"q\"uote\\", -9, false});
    queue.ids = {1, 2, 3};
    queue.stamp = -42;
    // 1 << 40 needs more than 32 bits, and 4000000000 is above the signed 32-bit maximum of
    // 2147483647, so a narrower or signed conversion on the way would change the text.
    queue.size = 1ULL << 40;
    queue.count = 4000000000u;
    queue.current.origin_path = "now";
    StructJsonWriter writer;
    // Comparing the two texts checks the members the writer emits without needing a comparison on
    // the records.
    const Queue back = ReadQueue(writer.Serialize(queue));
    EXPECT_EQ(writer.Serialize(back), writer.Serialize(queue));

    // The keyed form wraps the record as {"state":{...}}. Passing true to Read takes the record
    // from that member instead of from the root.
    StructJsonReader keyed;
    keyed.Parse(writer.Serialize(queue, "state"));
    Queue from_member;
    keyed.Read(from_member, true);
    EXPECT_EQ(writer.Serialize(from_member), writer.Serialize(queue));
    EXPECT_TRUE(keyed.GetValue("state", true).IsObject());
}

TEST(StructJsonReader, ReportsEachErrorWithItsText)
{
    struct Case {
        std::string text;
        bool first_member;
        const char* error;
    };
    // A mark at the start is skipped whether it has three bytes or only the last two, but a mark
    // with nothing after it is still a parse failure. A second value after the root fails too,
    // while text behind a NUL is ignored. That last row needs the explicit length 11 (2 + 1 + 8),
    // because a plain literal would end at the NUL.
    const Case cases[] = {
        {"", false, "json string parse failed"},
        {"  \n\t", false, "json string parse failed"},
        {"\xEF\xBB\xBF", false, "json string parse failed"},
        {"{} {}", false, "json string parse failed"},
        {"{\"work_list\":[", false, "json string parse failed"},
        {"[]", false, "should not be array"},
        {R"({"work_list":[[]]})", false, "should not be array"},
        {R"({"current":[1]})", false, "should not be array"},
        {"{}", true, "the key is not exist"},
        {"\xEF\xBB\xBF{}", false, ""},
        {"\xBB\xBF{}", false, ""},
        {std::string("{}\0trailing", 11), false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.text, c.first_member), c.error) << c.text;

    StructJsonReader reader;
    reader.Parse("{}");
    EXPECT_THROW(reader.GetValue("missing", true), std::invalid_argument);
    Task task;
    auto meta = task.Meta();
    try {
        // Task has three pairs, so the valid indexes are 0 to 2 and 3 is the first one outside.
        // ADD_FAILURE runs only if nothing was thrown.
        StructJsonCodec::VisitField(meta, 3, [](auto&) {});
        ADD_FAILURE() << "index 3 of 3 pairs was visited";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "arg index out of range");
    }
}

// Text from outside may nest without limit; the parser must not recurse on it.
TEST(StructJsonReader, DeeplyNestedTextIsParsedWithoutExhaustingTheStack)
{
    constexpr std::size_t kDepth = 1000000;
    // The brackets are never closed, so this must end as a parse failure however deep it goes.
    EXPECT_EQ(ErrorOf(std::string(kDepth, '[')), "json string parse failed");
    // This text is balanced and therefore parses. It is refused only by Read, because the first
    // element of work_list is an array where a record is expected.
    const std::string nested = "{\"work_list\":" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
    EXPECT_EQ(ErrorOf(nested), "should not be array");
}

TEST(StructJsonReader, ValuesOfAnotherKindKeepTheField)
{
    Queue before;
    before.stamp = 5;
    before.count = 6;
    before.current = Task{"keep", 7, true};
    // Each member has a value its field cannot take: -1 for an unsigned field, 1.5 for an integer,
    // 2147483648 for an int32_t whose maximum is 2147483647, and 1 for a bool. These are passed
    // over without an error, unlike an array given for a record, which throws.
    const Queue after =
        ReadQueue(R"({"stamp":"12","count":-1,"size":1.5,"ids":"x",)"
                  R"("current":{"origin_path":5,"task_id":2147483648,"done":1},"work_list":{}})",
                  before);
    EXPECT_EQ(after.stamp, 5);
    EXPECT_EQ(after.count, 6u);
    EXPECT_EQ(after.size, 0u);
    EXPECT_TRUE(after.ids.empty());
    EXPECT_EQ(after.current.origin_path, "keep");
    EXPECT_EQ(after.current.task_id, 7);
    EXPECT_TRUE(after.current.done);
    EXPECT_TRUE(after.work_list.empty());

    // A record given as text, number or null reads nothing.
    EXPECT_EQ(ReadQueue(R"({"current":"x"})", before).current.origin_path, "keep");
    EXPECT_EQ(ReadQueue("42", before).stamp, 5);
}

TEST(StructJsonReader, ListsAppendToWhatIsThere)
{
    Queue queue;
    queue.work_list.push_back(Task{"old", 1, false});
    // The empty object still counts as an element, so the list grows from 1 to 3 and its last task
    // has only default values.
    queue = ReadQueue(R"({"work_list":[{"origin_path":"new","task_id":2},{}],"buf_list":[]})", queue);
    ASSERT_EQ(queue.work_list.size(), 3u);
    EXPECT_EQ(queue.work_list[0].origin_path, "old");
    EXPECT_EQ(queue.work_list[1].origin_path, "new");
    EXPECT_EQ(queue.work_list[1].task_id, 2);
    EXPECT_EQ(queue.work_list[2].task_id, -1);  // missing members keep the defaults
    EXPECT_TRUE(queue.buf_list.empty());
}

TEST(StructJsonReader, OptionalsFollowNullAndValues)
{
    Maybe maybe;
    maybe.id = 9;
    maybe.name = "keep";
    StructJsonReader reader;
    reader.Parse(R"({"tasks":[{"origin_path":"x"}],"id":null})");
    reader.Read(maybe);
    ASSERT_TRUE(maybe.tasks.has_value());
    ASSERT_EQ(maybe.tasks->size(), 1u);
    EXPECT_EQ((*maybe.tasks)[0].origin_path, "x");
    EXPECT_FALSE(maybe.id.has_value());                         // null empties it
    EXPECT_EQ(maybe.name, std::optional<std::string>("keep"));  // missing keeps it

    // A value of another kind keeps what the member held, empty or not.
    reader.Parse(R"({"id":"7","name":5})");
    // Here id starts empty and name starts filled, so one read covers both states. The reader is
    // reused, and the earlier document must not show through.
    Maybe other;
    other.name = "mine";
    reader.Read(other);
    EXPECT_FALSE(other.id.has_value());
    EXPECT_EQ(other.name, std::optional<std::string>("mine"));

    StructJsonWriter writer;
    // By now maybe holds a list, an empty id and a name, so the round trip covers null as well as
    // values.
    reader.Parse(writer.Serialize(maybe));
    Maybe back;
    reader.Read(back);
    EXPECT_EQ(writer.Serialize(back), writer.Serialize(maybe));
}

}  // namespace
}  // namespace velqo
