/*
 * Builds the user record from its parts and gives the heartbeat request its fixed body, an empty
 * JSON object that depends on no state.
 */
#include "libbedrock/api/session_records.h"

#include <utility>

namespace velqo {

// The first eight parameters are all strings, so the compiler cannot catch two swapped arguments.
// registerIMFlag is text here but a bool in LoginResponse::Data.
UserInfo::UserInfo(std::string token, std::string userName, std::string userType, std::string phone,
                   std::string registerIMFlag, std::string userUuid, std::string deviceType,
                   std::string deviceId, uint32_t agoraUid, std::string loginName, bool isFirst)
    : token_(std::move(token)),
      userName_(std::move(userName)),
      userType_(std::move(userType)),
      phone_(std::move(phone)),
      registerIMFlag_(std::move(registerIMFlag)),
      userUuid_(std::move(userUuid)),
      user_device_type_(std::move(deviceType)),
      user_device_id_(std::move(deviceId)),
      agoraUid_(agoraUid),
      login_name_(std::move(loginName)),
      isFirst_(isFirst)
{
}

std::string ClientHeartbeatRequestEx::Serialize() const
{
    return "{}";
}

bool ClientHeartbeatRequestEx::Deserialize(const char*)
{
    return false;
}

}  // namespace velqo
