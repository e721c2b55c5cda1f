#pragma once

#include <cstdint>
#include <string>

namespace velqo {

// One remembered account, a row of the table mirolan_user.
struct MirolanUser {
    std::string account;
    std::string password;
    std::string icon = "icon";
    std::string remember = "0";
    std::string autouser = "0";
    std::string usertype = "0";
    int64_t timestamp = 0;
};

}  // namespace velqo
