#pragma once

// The logged-in user, the server-channel heartbeat and a few page-bridge and
// socket records that belong to the same family.

#include "libbedrock/api/json_meta.h"
#include "libbedrock/api/serializable.h"

#include <cstdint>
#include <string>

namespace velqo {

// The logged-in user as the session store keeps it.
struct UserInfo {
    std::string token_;
    std::string userName_;
    std::string userType_;
    std::string phone_;
    std::string registerIMFlag_;
    std::string userUuid_;
    std::string user_device_type_;
    std::string user_device_id_;
    uint32_t agoraUid_ = 0;
    std::string login_name_;
    bool isFirst_ = false;

    UserInfo() = default;
    UserInfo(std::string token, std::string userName, std::string userType, std::string phone,
             std::string registerIMFlag, std::string userUuid, std::string deviceType, std::string deviceId,
             uint32_t agoraUid, std::string loginName, bool isFirst);

    VELQO_META(VELQO_KEY(token_), VELQO_KEY(userName_), VELQO_KEY(userType_), VELQO_KEY(phone_),
               VELQO_KEY(registerIMFlag_), VELQO_KEY(userUuid_), VELQO_KEY(user_device_type_),
               VELQO_KEY(user_device_id_), VELQO_KEY(agoraUid_), VELQO_KEY(login_name_), VELQO_KEY(isFirst_))
};

// Heartbeat of the persistent server channel: 2 on start, 3 after a
// reconnect, 1 periodically.
struct ClientHeartbeatRequest {
    int32_t type = 0;
    std::string userMark;
    std::string token;

    VELQO_META(VELQO_KEY(type), VELQO_KEY(userMark), VELQO_KEY(token))
};

class ClientHeartbeatRequestEx : public QtJsonSerialize<ClientHeartbeatRequest> {
public:
    std::string Serialize() const override;       // always "{}"
    bool Deserialize(const char* text) override;  // always false
};

struct JsTokenRequest {
    std::string token;
    std::string requestid;
    std::string url;
    std::string jscallback;

    VELQO_META(VELQO_KEY(requestid), VELQO_KEY(jscallback))
};

struct JsTokenResponse {
    std::string token;
    std::string jscallback;
};

struct JsCourseRequest {
    std::string messageid;
    std::string jscallback;
    std::string courseid;
    int32_t operatortype = 0;

    VELQO_META(VELQO_KEY(messageid), VELQO_KEY(jscallback), VELQO_KEY(courseid), VELQO_KEY(operatortype))
};

struct SocketLoginRequest {
    int32_t type = -1;
    int32_t role = -1;
    int32_t userId = -1;
    int32_t classId = -1;
    std::wstring token;
};

struct ClientSocketRequest {};

}  // namespace velqo
