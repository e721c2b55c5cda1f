// Entering a lesson and learning who is in it.

#include "tools/devserver/caller_checks.h"
#include "tools/devserver/course_views.h"
#include "tools/devserver/endpoint_groups.h"

#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/member_records.h"

namespace velqo {

namespace {

// The real-time command log the classroom sends; the client writes these
// five texts in this order.
struct CommandLogRequest {
    std::string token;
    std::string courseUuid;
    std::string agoraCode;
    std::string agoraType;
    std::string agoraUuid;

    // The keys ReadJson looks for. CommandLog itself uses only token and courseUuid, as it stores
    // the body whole.
    VELQO_META(VELQO_KEY(token), VELQO_KEY(courseUuid), VELQO_KEY(agoraCode), VELQO_KEY(agoraType),
               VELQO_KEY(agoraUuid))
};

// Joins the access issued to this caller with the course's number and the server's time. The
// envelope fields are left alone because Reply sets them.
EnterCourseRoomResponse EnterReply(const LessonAccess& access, const CourseView& view, int64_t now_ms)
{
    EnterCourseRoomResponse reply;
    reply.data.commChannelId = access.comm_channel;
    reply.data.signallingChannelId = access.signalling_channel;
    reply.data.sysTime = now_ms;
    reply.data.recordId = static_cast<uint32_t>(view.course.number);
    reply.data.channelKey = access.channel_key;
    reply.data.signalingKey = access.signaling_key;
    reply.data.turnUsername = access.turn_username;
    reply.data.turnPassword = access.turn_password;
    return reply;
}

// Goes from caller to membership, lesson end, access, broker grant and attendance, and returns at
// the first step that fails. The order matters: no access is issued before membership is known,
// and no attendance is recorded before the broker has agreed.
HttpAnswer EnterCourse(ServerContext& context, const ApiRequest& request)
{
    EnterCourseRoomRequest body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    if (!caller)
        return refusal;
    // Fills the same refusal as ReadCall, so either failure is answered by returning it.
    const auto view = MemberCourse(context.store, *caller, body.courseUuid, refusal);
    if (!view)
        return refusal;
    // The first test ends the lesson for everybody by the clock, the second for this caller alone,
    // even while the others go on.
    if (IsOver(view->course, context.clock.NowSeconds()) ||
        context.attendance.HasFinished(view->course.uuid, caller->uuid))
        return ErrorReply(api_code::kCourseOver, "课程已结束");
    // Issued by RealSeconds, whereas context.clock judges the lesson's end and gives sysTime. Keep
    // the two apart when changing either.
    const LessonAccess access = context.access.Issue(view->course.uuid, caller->agora_uid, MemberUids(*view),
                                                     ServerClock::RealSeconds());
    // Granted before the reply is built, so the client is not handed keys for an access the broker
    // refused.
    if (!context.broker.Grant(access))
        return ErrorReply(api_code::kBrokerRefused, "课堂通道暂不可用");
    // Comes last, so that a refused entry does not count as attendance.
    context.attendance.Entered(view->course.uuid, caller->uuid);
    return Reply(EnterReply(access, *view, context.clock.NowMs()));
}

// A GET about one course by a member: "token" and "courseUuid" in the query.
std::optional<CourseView> QueriedCourse(ServerContext& context, const ApiRequest& request,
                                        HttpAnswer& refusal)
{
    const auto caller = QueryCaller(context, request, refusal);
    if (!caller)
        return std::nullopt;
    // On nullopt, refusal already holds the answer, from QueryCaller or from here, and the
    // handlers return it as it is.
    return MemberCourse(context.store, *caller, request.Query("courseUuid"), refusal);
}

HttpAnswer AllAgoraUids(ServerContext& context, const ApiRequest& request)
{
    HttpAnswer refusal;
    const auto view = QueriedCourse(context, request, refusal);
    if (!view)
        return refusal;
    // WireReply puts the envelope around a bare data record. AllAgoraUserInfoResponse in
    // AllAgoraUsers is passed to Reply directly, which needs the envelope fields in the record.
    WireReply<AllAgoraUidWire> reply;
    reply.data.item = AgoraUidsOf(*view);
    return Reply(reply);
}

HttpAnswer AllAgoraUsers(ServerContext& context, const ApiRequest& request)
{
    HttpAnswer refusal;
    const auto view = QueriedCourse(context, request, refusal);
    if (!view)
        return refusal;
    AllAgoraUserInfoResponse reply;
    reply.data = AgoraUsersOf(*view);
    return Reply(reply);
}

// Leaving carries nothing to check.
HttpAnswer LeaveClassroom(ServerContext&, const ApiRequest&)
{
    // Attendance is not touched, so leaving by itself does not make EnterCourse refuse a return.
    return SuccessReply();
}

HttpAnswer CommandLog(ServerContext& context, const ApiRequest& request)
{
    CommandLogRequest body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    if (!caller)
        return refusal;
    // Stores the body as it came rather than the parsed record, so keys that CommandLogRequest
    // does not list are kept too.
    context.store.AddSubmission("command_log", caller->uuid, body.courseUuid, request.Body(), "",
                                context.clock.NowMs());
    return SuccessReply();
}

}  // namespace

void AddClassroomEndpoints(RouteTable& routes)
{
    // The handlers share one signature, which is why LeaveClassroom takes two arguments it
    // ignores.
    routes.Add(UrlConfigurator::req_enter_course_room, EnterCourse);
    routes.Add(UrlConfigurator::req_all_agora_uid, AllAgoraUids);
    routes.Add(UrlConfigurator::req_all_agora_user_info, AllAgoraUsers);
    routes.Add(UrlConfigurator::req_leave_classroom, LeaveClassroom);
    routes.Add(UrlConfigurator::req_send_agora_cmd_log, CommandLog);
}

}  // namespace velqo
