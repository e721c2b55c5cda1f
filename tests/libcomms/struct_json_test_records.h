#pragma once

// Records of every field kind the JSON writer and reader handle.

#include "libbedrock/api/json_meta.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace velqo::test {

struct Task {
    std::string origin_path;
    int32_t task_id = -1;
    bool done = false;

    VELQO_META(VELQO_KEY(origin_path), VELQO_KEY(task_id), VELQO_KEY(done))
};

struct Queue {
    std::deque<Task> work_list;
    std::vector<Task> buf_list;
    std::vector<uint32_t> ids;
    int64_t stamp = 0;
    uint64_t size = 0;
    uint32_t count = 0;
    Task current;

    VELQO_META(VELQO_KEY(work_list), VELQO_KEY(buf_list), VELQO_KEY(ids), VELQO_KEY(stamp), VELQO_KEY(size),
               VELQO_KEY(count), VELQO_KEY(current))
};

// Optional members: null on the wire when empty.
struct Maybe {
    std::optional<std::vector<Task>> tasks;
    std::optional<uint32_t> id;
    std::optional<std::string> name;

    VELQO_META(VELQO_KEY(tasks), VELQO_KEY(id), VELQO_KEY(name))
};

}  // namespace velqo::test
