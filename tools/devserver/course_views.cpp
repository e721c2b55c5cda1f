/*
 * Gathers a course row, its teacher's account and the accounts on its roster into one in-memory
 * view, then builds reply records from that view. Loading takes several separate store calls, so
 * the view is a snapshot put together piece by piece and not one locked read. The
 * membership-checked loader wraps the plain one and turns a failure into a ready refusal. The
 * record builders read only the view, so one load can serve several of them.
 */
#include "tools/devserver/course_views.h"

#include "tools/devserver/server_clock.h"

#include "libcomms/role_type.h"

namespace velqo {

namespace {

// Copies the accounts in roster order. The role comes from the roster entry and not from the
// account's own role field, so an account counts as a student only where this course lists it as
// one.
std::vector<AccountRow> Students(const CourseView& view)
{
    std::vector<AccountRow> students;
    for (const auto& [role, account] : view.members) {
        if (role == kRoleStudent)
            students.push_back(account);
    }
    return students;
}

ClassroomAllAgoraUser::AgoraUser AgoraUserOf(const AccountRow& account)
{
    return ClassroomAllAgoraUser::AgoraUser(account.agora_uid, account.name);
}

}  // namespace

// Empty only when the course itself is unknown. A roster entry whose account no longer exists is
// skipped, so the view can hold fewer members than the store lists.
std::optional<CourseView> LoadCourse(DevStore& store, const std::string& course_uuid)
{
    auto course = store.Course(course_uuid);
    if (!course)
        return std::nullopt;
    CourseView view;
    view.course = *course;
    // A missing teacher account becomes a default row instead of a failure, so the course can
    // still be shown.
    view.teacher = store.AccountByUuid(course->teacher_uuid).value_or(AccountRow());
    for (const MemberRow& member : store.Members(course_uuid)) {
        if (auto account = store.AccountByUuid(member.account_uuid))
            view.members.emplace_back(member.role, *account);
    }
    return view;
}

// The teacher is held outside the roster vector, so a loop over members alone would turn the
// course's own teacher away.
bool IsMember(const CourseView& view, const std::string& account_uuid)
{
    if (view.teacher.uuid == account_uuid)
        return true;
    for (const auto& member : view.members) {
        if (member.second.uuid == account_uuid)
            return true;
    }
    return false;
}

// Writes refusal only when the result is empty, so a caller must test the result before using
// either. An unknown course and a caller outside the course get different answers.
std::optional<CourseView> MemberCourse(DevStore& store, const AccountRow& caller,
                                       const std::string& course_uuid, HttpAnswer& refusal)
{
    auto view = LoadCourse(store, course_uuid);
    if (!view)
        refusal = NotFound("课程");
    else if (!IsMember(*view, caller.uuid))
        refusal = Forbidden();
    else
        return view;
    return std::nullopt;
}

// A negative end means there is no usable end time, and then only the finished flag decides. The
// end second itself counts as over: with an end of 1000, now 999 gives false and now 1000 gives
// true.
bool IsOver(const CourseRow& course, int64_t now_seconds)
{
    const int64_t end = LessonMoment(course.date, course.end_time);
    return course.finished || (end >= 0 && now_seconds >= end);
}

CourseItemWire CourseItemOf(const CourseView& view)
{
    const CourseRow& course = view.course;
    CourseItemWire wire;
    auto& item = wire.item;
    item.courseUuid = course.uuid;
    item.courseDate = course.date;
    item.startTime = course.start_time;
    item.endTime = course.end_time;
    item.subject = course.subject;
    item.teacherName = view.teacher.name;
    item.courseType = course.course_type;
    item.channelTeacherId = view.teacher.agora_uid;
    item.classAppraiseUuid = course.appraise_uuid;
    item.grade = course.grade;
    item.channelPatriarchId = course.parent_uid;
    const std::vector<AccountRow> students = Students(view);
    // The single-student fields are used only when both conditions hold. A "1T1" course with no
    // student or with two falls through to the list form, so nobody is dropped.
    if (course.class_type == "1T1" && students.size() == 1) {
        wire.channelStudentId = students.front().agora_uid;
        wire.studentName = students.front().name;
        return wire;
    }
    // Makes the optional list present even if there are no students, so a reply in this form
    // carries an empty list and not an absent one.
    wire.studentList.emplace();
    for (const AccountRow& student : students)
        wire.studentList->push_back(StudentWire{student.agora_uid, student.name});
    return wire;
}

// The teacher comes first, then the parent unless the uid is 0, then the roster in order.
// Duplicates stay: an account listed under two roles appears twice.
std::vector<uint32_t> MemberUids(const CourseView& view)
{
    std::vector<uint32_t> uids{view.teacher.agora_uid};
    if (view.course.parent_uid != 0)
        uids.push_back(view.course.parent_uid);
    for (const auto& member : view.members)
        uids.push_back(member.second.agora_uid);
    return uids;
}

// Derived from AgoraUsersOf instead of walking the roster again, so the id record and the user
// record pick the same person for each role.
ClassroomAllAgoraUid::Data AgoraUidsOf(const CourseView& view)
{
    const ClassroomAllAgoraUser users = AgoraUsersOf(view);
    ClassroomAllAgoraUid::Data uids;
    uids.teaAgoraUid = users.teacher.agoraUid;
    uids.stuAgoraUid = users.student.agoraUid;
    uids.patAgoraUid = users.parent.agoraUid;
    uids.ccAgoraUid = users.cc.agoraUid;
    uids.crAgoraUid = users.cr.agoraUid;
    uids.techAgoraUid = users.technical.agoraUid;
    for (const auto& user : users.tsUserList)
        uids.tsAgoraUidList.push_back(user.agoraUid);
    for (const auto& user : users.qcUserList)
        uids.qcAgoraUidList.push_back(user.agoraUid);
    return uids;
}

// Staff lists: technical support is the "ts" list (the first one is also
// the lesson's technical assistant), class monitors the "qc" list.
ClassroomAllAgoraUser AgoraUsersOf(const CourseView& view)
{
    ClassroomAllAgoraUser users;
    users.teacher = AgoraUserOf(view.teacher);
    if (view.course.parent_uid != 0)
        users.parent = ClassroomAllAgoraUser::AgoraUser(view.course.parent_uid, "家长");
    // These flags make the first match win for the student and the technical assistant. The
    // adviser and head teacher have no flag, so the last one wins: with advisers A then B, cc ends
    // as B.
    bool have_student = false;
    bool have_technical = false;
    for (const auto& [role, account] : view.members) {
        if (role == kRoleStudent && !have_student) {
            users.student = AgoraUserOf(account);
            have_student = true;
        } else if (role == kRoleCourseAdviser) {
            users.cc = AgoraUserOf(account);
        } else if (role == kRoleHeadTeacher) {
            users.cr = AgoraUserOf(account);
        } else if (role == kRoleTechnicalSupport) {
            if (!have_technical)
                users.technical = AgoraUserOf(account);
            have_technical = true;
            users.tsUserList.push_back(AgoraUserOf(account));
        } else if (role == kRoleClassMonitor) {
            users.qcUserList.push_back(AgoraUserOf(account));
        }
    }
    return users;
}

}  // namespace velqo
