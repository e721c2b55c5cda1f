#pragma once

// One queued courseware upload and the queue's saved state ("buf.txt").

#include "libbedrock/api/json_meta.h"

#include <string>
#include <vector>

namespace velqo {

struct UploadTask {
    // A first upload of the user's file, or the follow-up upload of an
    // Office original after its PDF went up; kNoTask marks the idle worker.
    static constexpr int kFirstUpload = 1;
    static constexpr int kSourceUpload = 0;
    static constexpr int kNoTask = -1;

    std::string origin_path;  // the user's file as chosen
    std::string temp_path;    // follow-up: the copy in the queue's folder
    std::string file_id;      // follow-up: the courseware uuid of the PDF
    int task_id = 0;
    int priority = kNoTask;

    VELQO_META(VELQO_KEY(origin_path), VELQO_KEY(temp_path), VELQO_KEY(file_id), VELQO_KEY(task_id),
               VELQO_KEY(priority))
};

struct UploadQueueState {
    std::vector<UploadTask> work_list;
    std::vector<UploadTask> buf_list;

    VELQO_META(VELQO_KEY(work_list), VELQO_KEY(buf_list))
};

// The compact JSON text of a state.
std::string WriteUploadQueueState(const UploadQueueState& state);
// Reads a state text; false, and state untouched, unless it is an object
// with both lists and every task has its five keys with values of their kind.
bool ReadUploadQueueState(const std::string& text, UploadQueueState& state);

}  // namespace velqo
