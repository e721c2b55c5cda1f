#pragma once

// Entering a course's classroom, extending, finishing and leaving it.

#include "libbedrock/api/http_response_base.h"
#include "libbedrock/api/serializable.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace velqo {

struct EnterCourseRoomRequest {
    std::string token;
    std::string courseUuid;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, courseUuid)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(courseUuid))
};

struct FinishCourseRequest {
    std::string token;
    std::string courseUuid;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, courseUuid)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(courseUuid))
};

struct DelayCourseRequest {
    std::string token;
    std::string courseUuid;
    uint32_t overtime = 0;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, courseUuid)
    VELQO_ACCESSORS(uint32_t, overtime)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(courseUuid), VELQO_KEY(overtime))
};

struct LeaveCourseRoomRequest {};

// The classroom's channels, their keys, the server time and the recording id.
class EnterCourseRoomResponse : public HttpResponseBase {
public:
    struct Data {
        std::string commChannelId;
        std::string signallingChannelId;
        int64_t sysTime = 0;
        uint32_t recordId = 0;
        std::string channelKey;
        std::string signalingKey;
        // The call's TURN relay credentials, time-limited; empty where the
        // server has no relay.
        std::string turnUsername;
        std::string turnPassword;

        VELQO_META(VELQO_KEY(commChannelId), VELQO_KEY(signallingChannelId), VELQO_KEY(sysTime),
                   VELQO_KEY(recordId), VELQO_KEY(channelKey), VELQO_KEY(signalingKey),
                   VELQO_KEY(turnUsername), VELQO_KEY(turnPassword))
    };

    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

class EnterCourseRoomResponseEx : public JsonSerializableQtImpl<EnterCourseRoomResponse> {
public:
    bool Deserialize(const char* text) override;
};

// The longest channel id or key a lesson takes; the backend's are far shorter.
constexpr size_t kMaxLessonFieldBytes = 1024;

// The first field a lesson cannot do without that an enter reply's data lacks
// (both channels and both keys non-empty and at most kMaxLessonFieldBytes,
// the server time above 0), or nullptr when it holds them all. A reply that
// claims success without them opens a lesson that never connects.
const char* MissingLessonField(const EnterCourseRoomResponse::Data& data);

// No parser fills data; the client keeps the finished course's id there.
class FinishCourseResponse : public HttpResponseBase {
public:
    struct Data {
        std::string courseUuid;

        VELQO_META(VELQO_KEY(courseUuid))
    };

    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

class FinishCourseResponseEx : public JsonSerializableQtImpl<FinishCourseResponse> {
public:
    bool Deserialize(const char* text) override;
};

class DelayCourseResponse : public HttpResponseBase {};

class DelayCourseResponseEx : public JsonSerializableQtImpl<DelayCourseResponse> {
public:
    bool Deserialize(const char* text) override;
};

class LeaveCourseRoomResponse : public HttpResponseBase {};

// Both write {"courseUuid":…,"token":…}; deserializing is left to a subclass.
class EnterCourseRoomRequestEx : public JsonSerializable<EnterCourseRoomRequest> {
public:
    std::string Serialize() const override;
};

class FinishCourseRequestEx : public JsonSerializable<FinishCourseRequest> {
public:
    std::string Serialize() const override;
};

}  // namespace velqo
