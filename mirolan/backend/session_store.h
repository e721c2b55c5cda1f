#pragma once

// What the facade and its reply callbacks read and write of the session.
// The session store (mirolan/session) implements it and installs itself when
// it is made; the session folder sits beside this one and calls the facade,
// so the facade reaches the store only through this interface.

#include "libbedrock/api/classroom_records.h"
#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/api/device_report_records.h"
#include "libbedrock/api/feedback_records.h"
#include "libbedrock/api/login_records.h"
#include "libbedrock/api/member_records.h"

#include <cstdint>
#include <string>

namespace velqo {

class SessionStore {
public:
    virtual ~SessionStore();

    virtual int GetRole() = 0;
    virtual std::string GetToken() = 0;
    virtual uint32_t GetAgoraUid() = 0;
    virtual bool GetClassRoomModuleInfo(ClassRoomModuleInfo& info) = 0;

    virtual void SetUserInfo(const LoginResponse& reply) = 0;
    virtual void SetClassRoomModuleInfo(const EnterCourseRoomResponse& reply) = 0;
    virtual void SetCourseInfo(const std::string& course_json) = 0;
    virtual void SetCourseUuid(const std::string& course_uuid) = 0;
    virtual void SetClassRoomFlag(int flag) = 0;
    virtual void SetAllAgoraUid(const ClassroomAllAgoraUid::Data& uids) = 0;
    virtual void SetAllAgoraUserInfo(const ClassroomAllAgoraUser& users) = 0;
    virtual void SetCoursewareList(const CoursewareListResponse& reply) = 0;
    virtual void SetCoursewareImages(const CoursewareImgListResponse& reply) = 0;
    virtual void ClearCoursewareList(const DeleteCoursewareResponse& reply) = 0;
    virtual void SetStarCommentList(const StarCommentResponse& reply) = 0;
    virtual void SetDeviceInfoResponse(const SaveDeviceInfoResponse& reply) = 0;

    // The installed store; before one is installed (or after it is gone) a
    // store that keeps nothing, reads empty and has role -1.
    static SessionStore* Instance();
    // Installs store (nullptr: none). The previous one is not deleted.
    static void Install(SessionStore* store);
};

}  // namespace velqo
