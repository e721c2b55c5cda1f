/*
 * Plain records hold the fields, and the Ex classes add the JSON side. A request record is set
 * through SetParseObject or GetParseObjectRef and then serialized; a reply parser is given the
 * text first and its record is read afterwards. Parsers keep their record between calls, so what a
 * reply does not overwrite is still there after the next parse.
 */
#pragma once

// Records of the two login calls and the login reply.

#include "libbedrock/api/http_response_base.h"
#include "libbedrock/api/serializable.h"

#include <cstdint>
#include <string>

namespace velqo {

// Body of the phone-number login.
struct LoginRequest {
    std::string phone;
    std::string password;
    std::string deviceType;
    std::string userType;
    std::string timestamp;
    std::string token;
    std::string deviceId;

    VELQO_ACCESSORS(std::string, phone)
    VELQO_ACCESSORS(std::string, password)
    VELQO_ACCESSORS(std::string, deviceType)
    VELQO_ACCESSORS(std::string, userType)
    VELQO_ACCESSORS(std::string, timestamp)
    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, deviceId)
    VELQO_META(VELQO_KEY(phone), VELQO_KEY(password), VELQO_KEY(deviceType), VELQO_KEY(userType),
               VELQO_KEY(timestamp), VELQO_KEY(token), VELQO_KEY(deviceId))
};

// Body of the staff login (login name instead of phone).
struct LoginRequestCRM {
    std::string loginName;
    std::string password;
    std::string deviceType;
    std::string userType;
    std::string timestamp;
    std::string token;
    std::string deviceId;

    VELQO_ACCESSORS(std::string, loginName)
    VELQO_ACCESSORS(std::string, password)
    VELQO_ACCESSORS(std::string, deviceType)
    VELQO_ACCESSORS(std::string, userType)
    VELQO_ACCESSORS(std::string, timestamp)
    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, deviceId)
    VELQO_META(VELQO_KEY(loginName), VELQO_KEY(password), VELQO_KEY(deviceType), VELQO_KEY(userType),
               VELQO_KEY(timestamp), VELQO_KEY(token), VELQO_KEY(deviceId))
};

// Writes the six login keys (no "token"); deserializing is left to a subclass.
class LoginRequestEx : public JsonSerializable<LoginRequest> {
public:
    // Deserialize stays pure virtual in this class, so it cannot be instantiated without a
    // subclass that defines it.
    std::string Serialize() const override;
};

class LoginResponse : public HttpResponseBase {
public:
    struct Data {
        std::string token;
        std::string userName;
        std::string loginName;
        std::string userType;
        std::string phone;
        std::string deviceType;
        std::string deviceId;
        // True holds only until a reply with a data object is parsed; a missing or non-boolean key
        // then stores false.
        bool registerIMFlag = true;
        std::string userUuid;
        // Clamped to the unsigned range: -5 reads 0, and the text "42" reads 42.
        uint32_t agoraUid = 0;
        bool isFirst = false;

        VELQO_META(VELQO_KEY(token), VELQO_KEY(userName), VELQO_KEY(loginName), VELQO_KEY(userType),
                   VELQO_KEY(phone), VELQO_KEY(deviceType), VELQO_KEY(deviceId), VELQO_KEY(registerIMFlag),
                   VELQO_KEY(userUuid), VELQO_KEY(agoraUid), VELQO_KEY(isFirst))
    };

    // Written only when a reply's "data" is an object; before that it holds the defaults or the
    // values of an earlier parse.
    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

class LoginResponseEx : public JsonSerializableQtImpl<LoginResponse> {
public:
    // True means the text was a JSON object, not that the login succeeded: a reply with hasError
    // set returns true too.
    bool Deserialize(const char* text) override;
};

}  // namespace velqo
