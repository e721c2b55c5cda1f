#pragma once

// Who is who in a classroom: the real-time ids and the names of every member
// role (teacher, student, parent, staff roles cc and cr, the technical
// assistant, and the staff lists ts and qc).

#include "libbedrock/api/http_response_base.h"
#include "libbedrock/api/serializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

struct AllAgoraUidRequest {
    std::string token;
    std::string courseUuid;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, courseUuid)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(courseUuid))
};

struct ClassroomAllAgoraUid {
    struct Data {
        uint32_t teaAgoraUid = 0;
        uint32_t stuAgoraUid = 0;
        uint32_t patAgoraUid = 0;
        uint32_t ccAgoraUid = 0;
        uint32_t crAgoraUid = 0;
        uint32_t techAgoraUid = 0;  // no reply key; copied from the member information
        std::vector<uint32_t> tsAgoraUidList;
        std::vector<uint32_t> qcAgoraUidList;
    };
};

class AllAgoraUidResponse : public HttpResponseBase {
public:
    ClassroomAllAgoraUid::Data data;

    VELQO_ACCESSORS(ClassroomAllAgoraUid::Data, data)
};

class AllAgoraUidResponseEx : public JsonSerializableQtImpl<AllAgoraUidResponse> {
public:
    bool Deserialize(const char* text) override;
};

class ClassroomAllAgoraUser {
public:
    struct AgoraUser {
        uint32_t agoraUid = 0;
        std::string name;

        AgoraUser() = default;
        AgoraUser(uint32_t id, std::string userName);

        VELQO_META(VELQO_KEY(agoraUid), VELQO_KEY(name))
    };

    AgoraUser teacher;
    AgoraUser student;
    AgoraUser parent;
    AgoraUser cc;
    AgoraUser cr;
    AgoraUser technical;
    std::vector<AgoraUser> tsUserList;
    std::vector<AgoraUser> qcUserList;

    VELQO_ACCESSORS(AgoraUser, teacher)
    VELQO_ACCESSORS(AgoraUser, student)
    VELQO_ACCESSORS(AgoraUser, parent)
    VELQO_ACCESSORS(AgoraUser, cc)
    VELQO_ACCESSORS(AgoraUser, cr)
    VELQO_ACCESSORS(AgoraUser, technical)
    VELQO_META(VELQO_KEY_AS("teaUser", teacher), VELQO_KEY_AS("stuUser", student),
               VELQO_KEY_AS("patUser", parent), VELQO_KEY_AS("ccUser", cc), VELQO_KEY_AS("crUser", cr),
               VELQO_KEY_AS("technicalAssistance", technical), VELQO_KEY(tsUserList), VELQO_KEY(qcUserList))
};

class AllAgoraUserInfoResponse : public HttpResponseBase {
public:
    ClassroomAllAgoraUser data;

    VELQO_ACCESSORS(ClassroomAllAgoraUser, data)
    VELQO_REPLY_META()
};

// Appends the ts and qc entries of each reply it parses.
class AllAgoraUserResponseEx : public JsonSerializableQtImpl<AllAgoraUserInfoResponse> {
public:
    bool Deserialize(const char* text) override;
};

}  // namespace velqo
