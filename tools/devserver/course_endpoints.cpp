// The course lists of every role, finishing a course and extending it.

#include "tools/devserver/caller_checks.h"
#include "tools/devserver/course_views.h"
#include "tools/devserver/endpoint_groups.h"

#include "libbedrock/api/course_room_records.h"
#include "libcomms/role_type.h"

#include <algorithm>
#include <cstdio>

namespace velqo {

namespace {

// Which courses a list endpoint answers.
enum class ListKind {
    kAll,        // every course of the caller
    kOneToMany,  // the caller's one-to-many courses
    kHistory,    // the caller's courses that are over
};

constexpr int64_t kMaxPageSize = 10000;
constexpr int64_t kMaxOvertimeMinutes = 120;
// 1439, that is 23:59 counted in minutes from midnight.
constexpr int kLastMinuteOfDay = 23 * 60 + 59;
constexpr int64_t kEndLeadSeconds = 60;

bool Listed(const CourseRow& course, ListKind kind, int64_t now_seconds)
{
    switch (kind) {
        case ListKind::kOneToMany:
            return course.class_type == "1Tn";
        case ListKind::kHistory:
            return IsOver(course, now_seconds);
        case ListKind::kAll:
            break;
    }
    return true;
}

HttpAnswer ListPage(ServerContext& context, const AccountRow& caller, ListKind kind, int64_t page_no,
                    int64_t page_size)
{
    std::vector<CourseItemWire> listed;
    for (const CourseRow& course : context.store.CoursesOf(caller.uuid)) {
        // A course whose view cannot be loaded is left out, and so is not counted in total either.
        const auto view = LoadCourse(context.store, course.uuid);
        if (view && Listed(course, kind, context.clock.NowSeconds())) {
            listed.push_back(CourseItemOf(*view));
            // The flag is personal: a lesson that this caller has finished shows as over to them,
            // while the other members may still see it running.
            listed.back().isOver = IsOver(course, context.clock.NowSeconds()) ||
                                   context.attendance.HasFinished(course.uuid, caller.uuid);
        }
    }
    WireReply<CourseListWire> reply;
    reply.data.total = static_cast<int32_t>(listed.size());
    // Both ends are clamped to the list. With 25 courses and a page size of 10, page 3 runs from
    // 20 to 25 and holds five; page 4 runs from 25 to 25 and is empty, with total still 25. The
    // product is computed in 64 bits, where the largest page number and size accepted by
    // CourseList fit.
    const auto first = static_cast<std::size_t>(std::min<int64_t>((page_no - 1) * page_size, listed.size()));
    const auto last = static_cast<std::size_t>(std::min<int64_t>(first + page_size, listed.size()));
    reply.data.list.assign(listed.begin() + first, listed.begin() + last);
    return Reply(reply);
}

// A list endpoint for the given roles.
EndpointHandler CourseList(std::vector<int> roles, ListKind kind)
{
    // Captures by value, because the handler is kept in the route table and runs long after
    // CourseList has returned.
    return [roles, kind](ServerContext& context, const ApiRequest& request) {
        HttpAnswer refusal;
        const auto caller = QueryCaller(context, request, refusal);
        if (!caller)
            return refusal;
        if (std::find(roles.begin(), roles.end(), caller->role) == roles.end())
            return Forbidden();
        // Page numbers start at 1. ListPage subtracts 1 before multiplying, so a 0 let through
        // would give a negative start.
        const auto page_no = NumberIn(request.Query("pageNo"), 1, INT32_MAX);
        const auto page_size = NumberIn(request.Query("pageSize"), 1, kMaxPageSize);
        if (!page_no || !page_size)
            return BadRequest("pageNo and pageSize must be positive numbers");
        return ListPage(context, *caller, kind, *page_no, *page_size);
    };
}

// The members whose client asks the backend to finish a lesson: the
// teacher, the student and the two advisers; the class monitor and the
// technical support only ever leave.
bool SendsFinish(int role)
{
    return role == kRoleTeacher || role == kRoleStudent || role == kRoleCourseAdviser ||
           role == kRoleHeadTeacher;
}

// The teacher's finish ends the lesson, and so does anyone's once its time
// is up (a client's clock may reach the end a little before the server's)
// or while no teacher is in it; any other finish ends it for its sender.
bool EndsForEveryone(const ServerContext& context, const CourseView& view, const AccountRow& caller)
{
    // The lead is added to the current time: for a lesson ending at 10:00, a student's finish at
    // 09:59:30 is tested as 10:00:30 and ends it for everyone. The same finish at 09:50 does so
    // only if the teacher is not in the lesson.
    return caller.role == kRoleTeacher || IsOver(view.course, context.clock.NowSeconds() + kEndLeadSeconds) ||
           !context.attendance.InLesson(view.course.uuid, view.teacher.uuid);
}

HttpAnswer FinishCourse(ServerContext& context, const ApiRequest& request)
{
    FinishCourseRequest body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    if (!caller)
        return refusal;
    // Tested before the course is looked up, so a role that may not finish gets the same refusal
    // whatever course it names.
    if (!SendsFinish(caller->role))
        return Forbidden();
    const auto view = MemberCourse(context.store, *caller, body.courseUuid, refusal);
    if (!view)
        return refusal;
    // Two separate records: the store marks the course itself as finished, whereas attendance
    // notes it for this one member, which ListPage reads back through HasFinished.
    if (EndsForEveryone(context, *view, *caller))
        context.store.SetFinished(body.courseUuid, true);
    else
        context.attendance.FinishedFor(body.courseUuid, caller->uuid);
    FinishCourseResponse reply;
    reply.data.courseUuid = body.courseUuid;
    return Reply(reply);
}

// Adds minutes to an "HH:MM" time and stops at 23:59, since the schedule has a single date and an
// end past midnight would read as earlier than the start. "21:30" plus 120 gives 1290 + 120 =
// 1410, written "23:30"; "22:30" plus 120 gives 1470, cut to 1439, written "23:59".
std::string ExtendedEnd(const std::string& end_time, uint32_t minutes)
{
    int hour = 0;
    int minute = 0;
    std::sscanf(end_time.c_str(), "%d:%d", &hour, &minute);
    // The sum is made in 64 bits, so even a very large unsigned count of minutes cannot overflow
    // before the cut.
    const int extended = std::min<int64_t>(hour * 60 + minute + int64_t{minutes}, kLastMinuteOfDay);
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d", extended / 60, extended % 60);
    return text;
}

HttpAnswer DelayCourse(ServerContext& context, const ApiRequest& request)
{
    DelayCourseRequest body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    if (!caller)
        return refusal;
    const auto view = MemberCourse(context.store, *caller, body.courseUuid, refusal);
    if (!view)
        return refusal;
    // Every other role that is a member of the course may extend it, not just the teacher.
    if (caller->role == kRoleStudent)
        return Forbidden();
    // The limit is written out in the message as well, so a change to kMaxOvertimeMinutes must be
    // made in both places.
    if (body.overtime == 0 || body.overtime > kMaxOvertimeMinutes)
        return BadRequest("overtime must be 1 to 120 minutes");
    // Uses the plain current time, without the lead that finishing allows, so a lesson can still
    // be extended in its last minute.
    if (IsOver(view->course, context.clock.NowSeconds()))
        return ErrorReply(api_code::kCourseOver, "课程已结束");
    const CourseRow& course = view->course;
    context.store.SetSchedule(course.uuid, course.date, course.start_time,
                              ExtendedEnd(course.end_time, body.overtime));
    return SuccessReply();
}

}  // namespace

void AddCourseEndpoints(RouteTable& routes)
{
    using U = UrlConfigurator;
    // These three roles share both of their list endpoints. The role check sits in the handler
    // that CourseList makes, so the roles given here are what keeps an account of another role out
    // of a list.
    const std::vector<int> cccr{kRoleCourseAdviser, kRoleHeadTeacher, kRoleTechnicalSupport};
    routes.Add(U::req_teacher_course_list, CourseList({kRoleTeacher}, ListKind::kAll));
    routes.Add(U::req_teacher_course_list_1tn, CourseList({kRoleTeacher}, ListKind::kOneToMany));
    routes.Add(U::req_student_course_list, CourseList({kRoleStudent}, ListKind::kAll));
    routes.Add(U::req_student_course_list_1tn, CourseList({kRoleStudent}, ListKind::kOneToMany));
    routes.Add(U::req_monitor_course_list, CourseList({kRoleClassMonitor}, ListKind::kAll));
    routes.Add(U::req_monitor_course_history_list, CourseList({kRoleClassMonitor}, ListKind::kHistory));
    routes.Add(U::req_cccr_test_course_list, CourseList(cccr, ListKind::kAll));
    routes.Add(U::req_cccr_test_course_history_list, CourseList(cccr, ListKind::kHistory));
    routes.Add(U::req_finish_course, FinishCourse);
    routes.Add(U::req_delay_course, DelayCourse);
}

}  // namespace velqo
