#pragma once

#include <cstdint>
#include <string>

namespace velqo {

// One stored classroom message, a row of the table board_message.
struct BoardMessage {
    int32_t data_size = 0;
    std::string msg_type;
    int64_t timestamp = 0;
    std::string data;
};

}  // namespace velqo
