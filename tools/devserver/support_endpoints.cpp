// Around a lesson: remote help requests, feedback, ratings and comments,
// the computer inventory report and crash-log uploads. What users send is
// kept as received.

#include "tools/devserver/caller_checks.h"
#include "tools/devserver/course_views.h"
#include "tools/devserver/endpoint_groups.h"
#include "tools/devserver/upload_names.h"

#include "libbedrock/api/device_report_records.h"
#include "libbedrock/api/feedback_records.h"
#include "libbedrock/api/remote_help_records.h"
#include "libcomms/role_type.h"

namespace velqo {

namespace {

// Stores a new waiting request and answers with its uuid, the id by which CancelHelp and HelpState
// find it again.
HttpAnswer RemoteHelp(ServerContext& context, const ApiRequest& request)
{
    RemoteHelpRequest body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    if (!caller)
        return refusal;
    // The values follow HelpRow's field order. Most of the fields are strings, so reordering them
    // there would still compile and silently mix up the values here.
    const HelpRow help{NewUuid(),         caller->uuid,       kHelpWaiting,
                       body.assistanceId, body.assistancePwd, body.issue};
    context.store.AddHelpRequest(help, context.clock.NowMs());
    RemoteHelpResponse reply;
    reply.data = help.uuid;
    return Reply(reply);
}

// The caller's own help request; on failure refusal holds the reply.
std::optional<HelpRow> OwnHelp(ServerContext& context, const AccountRow& caller, const std::string& uuid,
                               HttpAnswer& refusal)
{
    // The row has to exist before its owner can be compared, so an unknown uuid gives NotFound and
    // another account's request gives Forbidden. Both branches fill refusal and fall through to
    // the empty result.
    auto help = context.store.HelpRequest(uuid);
    if (!help)
        refusal = NotFound("求助");
    else if (help->account_uuid != caller.uuid)
        refusal = Forbidden();
    else
        return help;
    return std::nullopt;
}

HttpAnswer CancelHelp(ServerContext& context, const ApiRequest& request)
{
    CancelRmtHelpRequest body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    // The order matters: OwnHelp dereferences caller, so it may run only once ReadCall has found
    // one. Whichever check fails has filled refusal, so one return serves both.
    if (!caller || !OwnHelp(context, *caller, body.technicalAssistanceUuid, refusal))
        return refusal;
    // The old status is not looked at, so a repeated cancel writes the same value again and also
    // gets the success reply.
    context.store.SetHelpStatus(body.technicalAssistanceUuid, kHelpCancelled);
    return SuccessReply();
}

HttpAnswer HelpState(ServerContext& context, const ApiRequest& request)
{
    HttpAnswer refusal;
    const auto caller = QueryCaller(context, request, refusal);
    if (!caller)
        return refusal;
    // The uuid comes from the query string here, not from a JSON body as in CancelHelp, which is
    // why the caller is found with QueryCaller.
    const auto help = OwnHelp(context, *caller, request.Query("technicalAssistanceUuid"), refusal);
    if (!help)
        return refusal;
    QueryRmtHelpStateResponse reply;
    reply.data.assistanceStatus = help->status;
    return Reply(reply);
}

HttpAnswer Feedback(ServerContext& context, const ApiRequest& request)
{
    FeedbackRequest body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    if (!caller || !Required(body.content, "content", refusal))
        return refusal;
    // The body is stored as received rather than rebuilt from the parsed record, so fields that
    // FeedbackRequest does not know are kept too.
    context.store.AddSubmission("feedback", caller->uuid, "", request.Body(), "", context.clock.NowMs());
    return Reply(FeedbackResponse());
}

// A comment on a lesson by one of its members of the given role.
template <typename Request>
HttpAnswer LessonComment(ServerContext& context, const ApiRequest& request, int role, const char* kind)
{
    // Request can be any record that ReadCall can fill and that has a courseUuid; the rest of the
    // comment is needed only in its raw form.
    Request body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    if (!caller || !MemberCourse(context.store, *caller, body.courseUuid, refusal))
        return refusal;
    // Membership is checked before the role, so an outsider gets MemberCourse's refusal, while a
    // student of the course who calls TeacherComment gets Forbidden.
    if (caller->role != role)
        return Forbidden();
    context.store.AddSubmission(kind, caller->uuid, body.courseUuid, request.Body(), "",
                                context.clock.NowMs());
    return SuccessReply();
}

HttpAnswer TeacherComment(ServerContext& context, const ApiRequest& request)
{
    return LessonComment<TeacherCommentRequest>(context, request, kRoleTeacher, "teacher_comment");
}

HttpAnswer StudentComment(ServerContext& context, const ApiRequest& request)
{
    // This copy serves only the star check; LessonComment reads the body again into its own
    // record.
    StudentCommentRequest body;
    if (!request.ReadJson(body) && !NumberIn(body.star, 1, 5))
        return BadRequest("star must be 1 to 5");
    return LessonComment<StudentCommentRequest>(context, request, kRoleStudent, "student_comment");
}

HttpAnswer StarTags(ServerContext& context, const ApiRequest& request)
{
    HttpAnswer refusal;
    // The caller only has to be recognised: the tags depend on the star alone and are the same for
    // each account.
    if (!QueryCaller(context, request, refusal))
        return refusal;
    const auto star = NumberIn(request.Query("star"), 1, 5);
    if (!star)
        return BadRequest("star must be 1 to 5");
    StarCommentResponse reply;
    // star may be dereferenced only after the check above. A star without tags gives an empty
    // list, not an error.
    for (const StarTagRow& tag : context.store.StarTags(static_cast<int>(*star)))
        reply.data.push_back(StarCommentResponse::ListItem{tag.uuid, tag.content});
    return Reply(reply);
}

HttpAnswer DeviceReport(ServerContext& context, const ApiRequest& request)
{
    SaveDeviceInfoRequest body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    if (!caller)
        return refusal;
    // The parsed body is not used further; reading it is how ReadCall identifies the caller, and
    // the report itself is kept raw.
    context.store.AddSubmission("device_info", caller->uuid, "", request.Body(), "", context.clock.NowMs());
    return SuccessReply();
}

HttpAnswer LogFile(ServerContext& context, const ApiRequest& request)
{
    HttpAnswer refusal;
    const auto caller = FormCaller(context, request, refusal);
    if (!caller)
        return refusal;
    const UploadedFile* file = request.File({"file"});
    // An empty file is refused like a missing one, so no log of zero bytes is recorded.
    if (file == nullptr || file->size == 0)
        return BadRequest("no log file uploaded");
    // The new uuid keeps uploads with equal names apart, and SafeUploadName keeps the file
    // directly inside logs. A client name of ".." for example ends as "logs/", the uuid,
    // "-crash_reports.zip".
    const std::string kept = "logs/" + NewUuid() + "-" + SafeUploadName(file->file_name, "crash_reports.zip");
    if (!context.KeepFile(file->path, kept))
        return ErrorReply(api_code::kServerError, "保存日志失败");
    // Recorded only after the file is kept, so a failed save leaves no row that points to a
    // missing log.
    context.store.AddSubmission("log_file", caller->uuid, "", "", kept, context.clock.NowMs());
    return SuccessReply();
}

}  // namespace

// A route takes a handler with just the context and the request, so LessonComment, which needs a
// role and a kind as well, is registered through its two wrappers.
void AddSupportEndpoints(RouteTable& routes)
{
    using U = UrlConfigurator;
    routes.Add(U::req_remote_help, RemoteHelp);
    routes.Add(U::req_cancel_remote_help, CancelHelp);
    routes.Add(U::req_query_remote_help_state, HelpState);
    routes.Add(U::req_feedback, Feedback);
    routes.Add(U::req_teacher_comment, TeacherComment);
    routes.Add(U::req_student_comment, StudentComment);
    routes.Add(U::req_star_comment, StarTags);
    routes.Add(U::req_save_device_info, DeviceReport);
    routes.Add(U::req_upload_log_file, LogFile);
}

}  // namespace velqo
