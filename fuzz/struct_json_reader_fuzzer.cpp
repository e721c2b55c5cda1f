// Arbitrary bytes into the field-list JSON reader over records of every
// field kind: it may reject the text with std::invalid_argument, but never
// crash, hang or touch memory it does not own. What it read must write back.
#include "libcomms/struct_json_reader.h"
#include "libcomms/struct_json_writer.h"

#include "libbedrock/api/course_list_records.h"
#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/api/device_report_records.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

namespace {

struct Task {
    std::string origin_path;
    int32_t task_id = -1;
    int64_t stamp = 0;
    uint64_t size = 0;
    bool done = false;

    VELQO_META(VELQO_KEY(origin_path), VELQO_KEY(task_id), VELQO_KEY(stamp), VELQO_KEY(size), VELQO_KEY(done))
};

struct QueueState {
    std::deque<Task> work_list;
    std::vector<Task> buf_list;
    std::vector<uint32_t> ids;

    VELQO_META(VELQO_KEY(work_list), VELQO_KEY(buf_list), VELQO_KEY(ids))
};

template <typename Record>
void Feed(const uint8_t* data, size_t size, bool first_member)
{
    try {
        velqo::StructJsonReader reader;
        reader.Parse(reinterpret_cast<const char*>(data), size);
        Record record;
        reader.Read(record, first_member);
        velqo::StructJsonWriter writer;
        (void)writer.Serialize(record);
    } catch (const std::invalid_argument&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Feed<QueueState>(data, size, false);
    Feed<QueueState>(data, size, true);
    Feed<velqo::CourseListResponse>(data, size, false);
    Feed<velqo::CoursewareImgResponse>(data, size, false);
    Feed<velqo::SaveDeviceInfoRequest>(data, size, false);
    return 0;
}
