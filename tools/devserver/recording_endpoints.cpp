// A lesson's recording: starting and stopping it, and the recorded files a
// client uploads afterwards. The teacher's client is the one that records a
// lesson; nobody else's asks for any of it.

#include "tools/devserver/caller_checks.h"
#include "tools/devserver/course_views.h"
#include "tools/devserver/endpoint_groups.h"
#include "tools/devserver/upload_names.h"

#include "libbedrock/api/recording_records.h"
#include "libcomms/role_type.h"

namespace velqo {

namespace {

// Shared by start and stop: the two record types fix the shape of request and reply, and kind is
// the label the submission is stored under. Each check can end the call with its own answer before
// anything is stored.
template <typename RequestRecord, typename ReplyRecord>
HttpAnswer RecordSwitch(ServerContext& context, const ApiRequest& request, const char* kind)
{
    RequestRecord body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    if (!caller)
        return refusal;
    // The role is checked before the course is looked up, so any other role gets Forbidden
    // whatever course it names.
    if (caller->role != kRoleTeacher)
        return Forbidden();
    const auto view = MemberCourse(context.store, *caller, body.courseUuid, refusal);
    if (!view)
        return refusal;
    context.store.AddSubmission(kind, caller->uuid, body.courseUuid, request.Body(), "",
                                context.clock.NowMs());
    ReplyRecord reply;
    // The id is the course number as text, so starting and stopping the same lesson answer the
    // same id, such as "1" for course number 1.
    reply.data.recordId = std::to_string(view->course.number);
    return Reply(reply);
}

HttpAnswer StartRecord(ServerContext& context, const ApiRequest& request)
{
    return RecordSwitch<StartRecordRequest, StartRecordResponse>(context, request, "record_start");
}

HttpAnswer StopRecord(ServerContext& context, const ApiRequest& request)
{
    return RecordSwitch<StopRecordRequest, StopRecordResponse>(context, request, "record_stop");
}

// Takes the recorded file from a form upload. The file is kept before the submission is added, so
// a failed KeepFile leaves no submission naming a file that is not there.
HttpAnswer RecordFile(ServerContext& context, const ApiRequest& request)
{
    HttpAnswer refusal;
    const auto caller = FormCaller(context, request, refusal);
    if (!caller)
        return refusal;
    if (caller->role != kRoleTeacher)
        return Forbidden();
    const std::string course_uuid = request.Field("courseUuid");
    if (!MemberCourse(context.store, *caller, course_uuid, refusal))
        return refusal;
    // A missing file and an empty one are refused alike.
    const UploadedFile* file = request.File({"file"});
    if (file == nullptr || file->size == 0)
        return BadRequest("no record file uploaded");
    const std::string name = SafeUploadName(file->file_name, "record.db");
    // The new uuid keeps repeated uploads of one file name apart within a course, while the reply
    // still reports the name without it. course_uuid enters the path only after MemberCourse has
    // accepted it.
    const std::string kept = "records/" + course_uuid + "/" + NewUuid() + "-" + name;
    if (!context.KeepFile(file->path, kept))
        return ErrorReply(api_code::kServerError, "保存录制文件失败");
    context.store.AddSubmission("record_file", caller->uuid, course_uuid, "", kept, context.clock.NowMs());
    UploadRecordFileResponse reply;
    reply.data.fileName = name;
    reply.data.fileUrl = context.FileUrl(kept);
    return Reply(reply);
}

}  // namespace

void AddRecordingEndpoints(RouteTable& routes)
{
    routes.Add(UrlConfigurator::req_startrecord, StartRecord);
    routes.Add(UrlConfigurator::req_stoprecord, StopRecord);
    routes.Add(UrlConfigurator::req_upload_record_file, RecordFile);
}

}  // namespace velqo
