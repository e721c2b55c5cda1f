#pragma once

// A course with everyone in it, and the reply records made from it.

#include "tools/devserver/api_reply.h"
#include "tools/devserver/dev_store.h"
#include "tools/devserver/wire_records.h"

#include "libbedrock/api/member_records.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velqo {

struct CourseView {
    CourseRow course;
    AccountRow teacher;
    // Students, staff and the technical assistant, in roster order.
    std::vector<std::pair<int, AccountRow>> members;
};

std::optional<CourseView> LoadCourse(DevStore& store, const std::string& course_uuid);

bool IsMember(const CourseView& view, const std::string& account_uuid);
// The course of a call whose caller must belong to it; on failure refusal
// holds the reply.
std::optional<CourseView> MemberCourse(DevStore& store, const AccountRow& caller,
                                       const std::string& course_uuid, HttpAnswer& refusal);
// Finished, or past its end time.
bool IsOver(const CourseRow& course, int64_t now_seconds);

CourseItemWire CourseItemOf(const CourseView& view);
// The real-time ids of everyone who may read the lesson's channels.
std::vector<uint32_t> MemberUids(const CourseView& view);
ClassroomAllAgoraUid::Data AgoraUidsOf(const CourseView& view);
ClassroomAllAgoraUser AgoraUsersOf(const CourseView& view);

}  // namespace velqo
