/*
 * Pins down the text form of the upload queue state, two lists of tasks saved as one JSON object.
 * One test fixes the exact text written and reads it back; the other feeds damaged or mistyped
 * text and checks that the reader returns false and leaves the caller's buffered task in place.
 */
#include "mirolan/backend/upload_task.h"

#include <gtest/gtest.h>

#include <string>

namespace velqo {
namespace {

// The arguments follow the order in which the fields appear in the written JSON.
UploadTask Task(const std::string& origin, const std::string& copy, const std::string& uuid, int id,
                int priority)
{
    UploadTask task;
    task.origin_path = origin;
    task.temp_path = copy;
    task.file_id = uuid;
    task.task_id = id;
    task.priority = priority;
    return task;
}

TEST(UploadQueueStateTest, WrittenCompactInKeyOrderAndReadBack)
{
    UploadQueueState state;
    // The two tasks differ in every field, so swapped lists or fields would be noticed.
    state.work_list.push_back(Task("/home/t/课件 1.pdf", "", "", 3, 1));
    state.buf_list.push_back(Task("/home/t/deck.pptx", "/tmp/x/{A}.pptx", "cw-9", 2, 0));
    const std::string text = WriteUploadQueueState(state);
    // The text is compared as a string, so key order, missing spaces, unescaped slashes and raw
    // UTF-8 are all part of the format.
    EXPECT_EQ(
        "{\"work_list\":[{\"origin_path\":\"/home/t/课件 1.pdf\",\"temp_path\":\"\",\"file_id\":\"\","
        "\"task_id\":3,\"priority\":1}],\"buf_list\":[{\"origin_path\":\"/home/t/deck.pptx\","
        "\"temp_path\":\"/tmp/x/{A}.pptx\",\"file_id\":\"cw-9\",\"task_id\":2,\"priority\":0}]}",
        text);
    UploadQueueState read;
    ASSERT_TRUE(ReadUploadQueueState(text, read));
    ASSERT_EQ(1u, read.buf_list.size());
    EXPECT_EQ("cw-9", read.buf_list[0].file_id);
    EXPECT_EQ(2, read.buf_list[0].task_id);
    EXPECT_EQ(0, read.buf_list[0].priority);
    EXPECT_EQ("/home/t/课件 1.pdf", read.work_list[0].origin_path);
}

TEST(UploadQueueStateTest, AnythingButAStateIsRefusedWhole)
{
    const char* task =
        "{\"origin_path\":\"a\",\"temp_path\":\"b\",\"file_id\":\"c\",\"task_id\":1,\"priority\":0}";
    const std::string good = std::string("{\"work_list\":[],\"buf_list\":[") + task + "]}";
    // The cases run from text that is no complete JSON, through a wrong top level (an array, a
    // missing list, an object for a list), to a bad task: a bare number, no priority, a numeric
    // temp_path and a task_id of 1.5.
    const std::string refused[] = {
        "",
        "not json",
        "{\"work_list\":[],\"buf_list\":[",
        "[]",
        "{\"buf_list\":[]}",
        "{\"work_list\":[]}",
        "{\"work_list\":{},\"buf_list\":[]}",
        "{\"work_list\":[],\"buf_list\":[1]}",
        "{\"work_list\":[],\"buf_list\":[{\"origin_path\":\"a\",\"temp_path\":\"b\",\"file_id\":\"c\",\"task_id\":1}]}",
        "{\"work_list\":[],\"buf_list\":[{\"origin_path\":\"a\",\"temp_path\":2,\"file_id\":\"c\",\"task_id\":1,"
        "\"priority\":0}]}",
        "{\"work_list\":[],\"buf_list\":[{\"origin_path\":\"a\",\"temp_path\":\"b\",\"file_id\":\"c\","
        "\"task_id\":1.5,\"priority\":0}]}",
    };
    for (const std::string& text : refused) {
        UploadQueueState state;
        // This entry is the marker that shows whether a refused read touched its output.
        state.buf_list.push_back(Task("kept", "", "", 7, 0));
        EXPECT_FALSE(ReadUploadQueueState(text, state)) << text;
        ASSERT_EQ(1u, state.buf_list.size()) << text;
        EXPECT_EQ("kept", state.buf_list[0].origin_path) << text;
    }
    UploadQueueState state;
    // The same task with all its fields and a whole task_id is accepted, so the refusals above
    // come from the defects.
    EXPECT_TRUE(ReadUploadQueueState(good, state));
    EXPECT_EQ(1u, state.buf_list.size());
    // A byte-order mark and pretty spacing are still a state.
    EXPECT_TRUE(ReadUploadQueueState("\xEF\xBB\xBF{ \"work_list\" : [ ], \"buf_list\" : [ ] }\n", state));
}

}  // namespace
}  // namespace velqo
