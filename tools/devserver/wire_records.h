#pragma once

// Key tuples for the client records that have none of their own but travel
// in replies. Each wraps the client's record, so the server fills exactly the
// fields the client reads; the keys are those the client's parsers look up.

#include "libbedrock/api/course_list_records.h"
#include "libbedrock/api/courseware_records.h"
#include "libbedrock/api/member_records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velqo {

struct StudentWire {
    uint32_t channelStudentId = 0;
    std::string studentName;

    VELQO_META(VELQO_KEY(channelStudentId), VELQO_KEY(studentName))
};

// A course of a list reply: the ten keys of the course item's own tuple, then
// the parent's channel id and the students. A one-to-one course names its
// student on the item itself and sends "studentList" as null; a one-to-many
// course sends the list. That is how the client's reader tells "1T1" from
// "1Tn".
struct CourseItemWire {
    CourseListResponse::Data::ListItem item;
    std::optional<std::vector<StudentWire>> studentList;
    std::optional<uint32_t> channelStudentId;
    std::optional<std::string> studentName;
    // For the development home page: the lesson is over (rating, comment).
    std::optional<bool> isOver;

    auto Meta() const
    {
        return std::tuple_cat(
            item.Meta(), std::make_tuple(MetaPair("channelPatriarchId", item.channelPatriarchId),
                                         MetaPair("studentList", studentList),
                                         MetaPair("channelStudentId", channelStudentId),
                                         MetaPair("studentName", studentName), MetaPair("isOver", isOver)));
    }
};

struct CourseListWire {
    int32_t total = 0;
    std::vector<CourseItemWire> list;

    VELQO_META(VELQO_KEY(total), VELQO_KEY(list))
};

struct CoursewareWire {
    Courseware item;

    auto Meta() const
    {
        return std::make_tuple(
            MetaPair("coursewareUuid", item.coursewareUuid), MetaPair("teacherUuid", item.teacherUuid),
            MetaPair("coursewareUrl", item.coursewareUrl), MetaPair("coursewareName", item.coursewareName),
            MetaPair("updateTime", item.updateTime), MetaPair("pageNum", item.pageNum),
            MetaPair("converStatus", item.converStatus));
    }
};

struct CoursewareImageWire {
    CoursewareImage item;

    auto Meta() const
    {
        return std::make_tuple(MetaPair("coursewareImageUuid", item.coursewareImageUuid),
                               MetaPair("coursewareUuid", item.coursewareUuid),
                               MetaPair("imageUrl", item.imageUrl), MetaPair("imageMd5", item.imageMd5),
                               MetaPair("width", item.width), MetaPair("height", item.height),
                               MetaPair("imageName", item.imageName));
    }
};

// The real-time ids of a lesson's members; the technical assistant's id has
// no key here (the client takes it from the member information).
struct AllAgoraUidWire {
    ClassroomAllAgoraUid::Data item;

    auto Meta() const
    {
        return std::make_tuple(
            MetaPair("teaAgoraUid", item.teaAgoraUid), MetaPair("stuAgoraUid", item.stuAgoraUid),
            MetaPair("patAgoraUid", item.patAgoraUid), MetaPair("ccAgoraUid", item.ccAgoraUid),
            MetaPair("crAgoraUid", item.crAgoraUid), MetaPair("tsAgoraUidList", item.tsAgoraUidList),
            MetaPair("qcAgoraUidList", item.qcAgoraUidList));
    }
};

}  // namespace velqo
