/*
 * Converts the upload queue's state to JSON text and back. Reading is the strict side: the text is
 * parsed, both lists are checked task by task, and only then is a record filled. Problems travel
 * as exceptions inside and come out as a plain false.
 */
#include "mirolan/backend/upload_task.h"

#include "libcomms/struct_json_reader.h"
#include "libcomms/struct_json_writer.h"

#include <stdexcept>

namespace velqo {

namespace {

bool IsTask(const rapidjson::Value& task)
{
    // Checked first, because FindMember may only be called on an object.
    if (!task.IsObject())
        return false;
    for (const char* text : {"origin_path", "temp_path", "file_id"}) {
        const auto found = task.FindMember(text);
        if (found == task.MemberEnd() || !found->value.IsString())
            return false;
    }
    // IsInt accepts only whole numbers that fit a 32-bit int: 3 passes, while 3.0, 3000000000 and
    // "3" fail.
    for (const char* number : {"task_id", "priority"}) {
        const auto found = task.FindMember(number);
        if (found == task.MemberEnd() || !found->value.IsInt())
            return false;
    }
    return true;
}

void CheckList(StructJsonReader& reader, const char* key)
{
    const rapidjson::Value& list = reader.GetValue(key, true);
    if (!list.IsArray())
        throw std::invalid_argument("not a list");
    for (const rapidjson::Value& task : list.GetArray()) {
        if (!IsTask(task))
            throw std::invalid_argument("not a task");
    }
}

}  // namespace

std::string WriteUploadQueueState(const UploadQueueState& state)
{
    return StructJsonWriter().Serialize(state);
}

bool ReadUploadQueueState(const std::string& text, UploadQueueState& state)
{
    try {
        StructJsonReader reader;
        reader.Parse(text);
        CheckList(reader, "work_list");
        CheckList(reader, "buf_list");
        // Filled aside and moved over at the end, so an exception halfway leaves the caller's
        // state as it was.
        UploadQueueState read;
        reader.Read(read);
        state = std::move(read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace velqo
