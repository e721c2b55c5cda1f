#pragma once

#include <cstdint>
#include <string>

namespace velqo {

// The logged-in user as the last successful login reported it; read by the
// home page bridge and the feedback form.
struct LoginUserRecord {
    std::string token;
    std::string userName;
    std::string loginName;
    std::string userType;
    std::string phone;
    std::string deviceType;
    std::string deviceId;
    bool registerIMFlag = true;
    std::string userUuid;
    uint32_t agoraUid = 0;
    bool isFirst = false;
};

// The process-wide record, made empty on the first call and never freed.
LoginUserRecord* GetLoginUserRecord();

}  // namespace velqo
