#pragma once

// The classroom the client has entered and the course taught in it.

#include "libbedrock/api/course_list_records.h"
#include "libbedrock/api/json_meta.h"
#include "libbedrock/api/member_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

struct Course {
    std::string courseUuid;
    std::string courseDate;
    std::string startTime;
    std::string endTime;
    std::string subject;
    uint32_t courseType = 0;
    uint32_t channelPatriarchId = 0;
    std::string teacherName;
    std::vector<CourseListResponse::Data::ListItem::Student> studentList;
    uint32_t channelTeacherId = 0;
    std::string grade;
    std::string classType;  // "1T1", "1Tn" or empty
};

struct ClassRoomModuleInfo {
    std::string commChannelId_;
    std::string signallingChannelId_;
    std::string recordId_;  // decimal text
    int32_t classRoomFlag_ = 0;
    int64_t sysTime_ = 0;
    std::string channelKey_;
    std::string signalingKey_;
    // The call's TURN relay credentials (empty without a relay).
    std::string turnUsername_;
    std::string turnPassword_;
    Course course_;
    ClassroomAllAgoraUid::Data agoraUids_;
    ClassroomAllAgoraUser agoraUsers_;

    VELQO_META(VELQO_KEY(commChannelId_), VELQO_KEY(signallingChannelId_), VELQO_KEY(recordId_),
               VELQO_KEY(course_))
};

}  // namespace velqo
