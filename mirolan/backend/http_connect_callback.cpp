/*
 * Turns the raw reply bodies of backend calls into typed records, session state and facade
 * signals. A typical handle parses the body, writes the record to the session store if hasError is
 * false, and then emits, so a receiver that reads the store on the signal finds the new data.
 * Replies with nothing to store go straight through EmitAlways or EmitParsedEnvelope. Some
 * callbacks also start a follow-up request, stamp the reply with a value given at construction, or
 * stay silent on an error.
 */
#include "mirolan/backend/http_connect_callback.h"

#include "libbedrock/log_mask.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/backend/session_store.h"

#include "libcomms/role_type.h"

#include <QDebug>

#include <glog/logging.h>

#include <utility>

namespace velqo {

namespace {

template <typename R, typename REx>
R Parse(const std::string& body)
{
    return HttpConnectionCallback2::ParseResponse<R, REx>(body);
}

BackendServer* Facade()
{
    return BackendServer::GetInstance();
}

SessionStore* Store()
{
    return SessionStore::Instance();
}

// The calls whose reply goes out as it is, error or not.
template <typename R, typename REx>
void EmitAlways(const std::string& body, void (BackendServer::*signal)(R))
{
    // Callers name R explicitly, which fixes the signal's parameter type and lets the compiler
    // pick the matching member when it takes the signal's address.
    emit(Facade()->*signal)(Parse<R, REx>(body));
}

// The two comment replies carry only the envelope. A body that is no JSON
// object is a request error: the form that waits for it must hear of it.
template <typename R>
void EmitParsedEnvelope(const std::string& body, void (BackendServer::*signal)(R))
{
    // Deserialize tells only whether the body could be read. An envelope that reports an error of
    // its own still takes the first branch and goes out as the backend sent it.
    JsonSerializableQtImpl<R> parser;
    if (parser.Deserialize(body.c_str())) {
        emit(Facade()->*signal)(parser.GetParseObject());
        return;
    }
    // The receiver gets a default-built record marked as an error, so it hears exactly one signal
    // per reply on either path.
    R unreadable;
    MarkUnreadable(unreadable);
    emit(Facade()->*signal)(unreadable);
}

}  // namespace

void LoginCallback::handle(const std::string& body)
{
    const auto reply = Parse<LoginResponse, LoginResponseEx>(body);
    if (!reply.hasError) {
        // Must come before the role test and the list request, since both depend on what this
        // stores. After a failed login the store is left alone and only the signal goes out.
        Store()->SetUserInfo(reply);
        // The list request reads the token the store has just taken.
        if (Store()->GetRole() == kRoleTeacher)
            Facade()->ReqCoursewareList(true);
    }
    emit Facade()->SigReqLoginRet(reply);
}

void CourseListCallback::handle(const std::string&) {}

void EnterCourseRoomCallback::handle(const std::string& body)
{
    // Not const, because a reply that claims success may be turned into an error below.
    auto reply = Parse<EnterCourseRoomResponse, EnterCourseRoomResponseEx>(body);
    // The field check is skipped for a reply that already has an error, so the backend's own error
    // reaches the receiver unchanged.
    if (const char* missing = reply.hasError ? nullptr : MissingLessonField(reply.data)) {
        // A success without its channels is a failed entering: nothing of it is kept.
        LOG(WARNING) << "EnterCourseRoomCallback: the reply lacks a usable " << missing;
        // Sets the error that the next test of hasError relies on; without it the incomplete
        // lesson would be stored and its members requested.
        MarkUnreadable(reply);
        reply.data = EnterCourseRoomResponse::Data();
    }
    if (!reply.hasError) {
        Store()->SetClassRoomModuleInfo(reply);
        ClassRoomModuleInfo classroom;
        // Reads the classroom back from the store that was just filled, so the member request uses
        // the course id the session holds.
        Store()->GetClassRoomModuleInfo(classroom);
        Facade()->ReqAllAgoraUserInfo(classroom.course_.courseUuid, false);
    }
    emit Facade()->SigReqEnterCourseRoomRet(reply);
}

void UploadCoursewareCallback::handle(const std::string& body)
{
    const auto reply = Parse<UploadCoursewareResponse, UploadCoursewareResponseEx>(body);
    // The state goes out with an empty name, as the reply handler is not told which file was sent.
    // Receivers see the state first and the full reply second.
    emit Facade()->SigUploadCoursewareState(reply.hasError ? kUploadFailed : kUploadSuccess, QString());
    emit Facade()->SigReqUploadCoursewareRet(reply);
}

void CoursewareListCallback::handle(const std::string& body)
{
    const auto reply = Parse<CoursewareListResponse, CoursewareListResponseEx>(body);
    if (!reply.hasError)
        Store()->SetCoursewareList(reply);
    // Emitted on an error too; the store then still holds the list from before.
    emit Facade()->SigReqCoursewareListRet(reply);
}

void DeleteCoursewareCallback::handle(const std::string& body)
{
    const auto reply = Parse<DeleteCoursewareResponse, DeleteCoursewareResponseEx>(body);
    // The cached list goes before the signal, so a receiver that reacts by reading it does not see
    // the deleted courseware.
    if (!reply.hasError)
        Store()->ClearCoursewareList(reply);
    emit Facade()->SigReqDelCoursewareRet(reply);
}

void CoursewareImgListCallback::handle(const std::string& body)
{
    const auto reply = Parse<CoursewareImgListResponse, CoursewareImgListResponseEx>(body);
    if (!reply.hasError)
        Store()->SetCoursewareImages(reply);
    emit Facade()->SigReqCoursewareImgListRet(reply);
}

FinishCourseCallback::FinishCourseCallback(std::string course_uuid) : course_uuid_(std::move(course_uuid)) {}

void FinishCourseCallback::handle(const std::string& body)
{
    auto reply = Parse<FinishCourseResponse, FinishCourseResponseEx>(body);
    // Set on errors as well, so a receiver can tell which course failed to finish.
    reply.data.courseUuid = course_uuid_;
    emit Facade()->SigReqFinishCourseRet(reply);
}

void StartRecordCallback::handle(const std::string& body)
{
    // Start and stop replies share the signal name SigReqRecordRet; the record type given here
    // selects the parameter.
    EmitAlways<StartRecordResponse, StartRecordResponseEx>(body, &BackendServer::SigReqRecordRet);
}

void StopRecordCallback::handle(const std::string& body)
{
    EmitAlways<StopRecordResponse, StopRecordResponseEx>(body, &BackendServer::SigReqRecordRet);
}

void UploadRecordFileCallback::handle(const std::string& body)
{
    const auto reply = Parse<UploadRecordFileResponse, UploadRecordFileResponseEx>(body);
    // The flag is passed on uninverted: false means the record file was uploaded.
    emit Facade()->SigReqUploadRecordFile(reply.hasError);
}

void AllAgoraUidCallback::handle(const std::string& body)
{
    const auto reply = Parse<AllAgoraUidResponse, AllAgoraUidResponseEx>(body);
    if (!reply.hasError)
        Store()->SetAllAgoraUid(reply.data);
}

void DelayCourseCallback::handle(const std::string& body)
{
    EmitAlways<DelayCourseResponse, DelayCourseResponseEx>(body, &BackendServer::SigDelayCourseRet);
}

void RemoteHelpCallback::handle(const std::string& body)
{
    // A refusal is reported too: the remote-help controller tells the user
    // the request did not go through.
    EmitAlways<RemoteHelpResponse, RemoteHelpResponseEx>(body, &BackendServer::SigReqRemoteHelpRet);
}

void CancelRmtHelpCallback::handle(const std::string& body)
{
    EmitAlways<CancelRmtHelpResponse, CancelRmtHelpResponseEx>(body, &BackendServer::SigReqCancelRmtHelpRet);
}

void QueryRmtHelpStateCallback::handle(const std::string& body)
{
    EmitAlways<QueryRmtHelpStateResponse, QueryRmtHelpStateResponseEx>(
        body, &BackendServer::SigReqQueryRmtHelpStateRet);
}

void CoursewareImgCallback::handle(const std::string& body)
{
    EmitAlways<CoursewareImgResponse, CoursewareImgResponseEx>(body, &BackendServer::SigReqCoursewareImgRet);
}

void FeedbackCallback::handle(const std::string& body)
{
    EmitAlways<FeedbackResponse, FeedbackResponseEx>(body, &BackendServer::SigReqFeedbackRet);
}

void TeacherCommentCallback::handle(const std::string& body)
{
    EmitParsedEnvelope<TeacherCommentResponse>(body, &BackendServer::SigReqTeacherCommentRet);
}

void StudentCommentCallback::handle(const std::string& body)
{
    EmitParsedEnvelope<StudentCommentResponse>(body, &BackendServer::SigReqStudentCommentRet);
}

StarCommentCallback::StarCommentCallback(std::string star) : star_(std::move(star)) {}

void StarCommentCallback::handle(const std::string& body)
{
    auto reply = Parse<StarCommentResponse, StarCommentResponseEx>(body);
    // An error ends here: the stored tags stay as they were and no signal tells the caller.
    if (reply.hasError)
        return;
    // The stamp has to precede both the store and the signal, since each receives this same
    // record.
    reply.star = star_;
    Store()->SetStarCommentList(reply);
    emit Facade()->SigReqStarCommentRet(reply);
}

void SaveDeviceInfoCallback::handle(const std::string& body)
{
    // Both log outputs below use this masked text; the unmasked body goes only to the parser.
    const std::string logged = LogMask::Masked(body);
    LOG(INFO) << "SaveDeviceInfoCallback::handle() " << logged;
    qDebug().noquote() << "SaveDeviceInfoCallback::handle() " + QString::fromStdString(logged);
    const auto reply = Parse<SaveDeviceInfoResponse, SaveDeviceInfoResponseEx>(body);
    if (reply.hasError)
        return;
    Store()->SetDeviceInfoResponse(reply);
    emit Facade()->SigReqSaveDeviceInfoRet(reply);
}

void SendAgoraCommandCallback::handle(const std::string&) {}

void RequestCoursewareInfoCallback::handle(const std::string& body)
{
    EmitAlways<CoursewareInfoResponse, CoursewareInfoResponseEx>(body,
                                                                 &BackendServer::SigReqCoursewareInfoRet);
}

void AllAgoraUserInfoCallback::handle(const std::string& body)
{
    const auto reply = Parse<AllAgoraUserInfoResponse, AllAgoraUserResponseEx>(body);
    // On an error the stored members stay unchanged, yet the signal still goes out with the failed
    // reply.
    if (!reply.hasError)
        Store()->SetAllAgoraUserInfo(reply.data);
    emit Facade()->SigReqAllAgoraUserInfoRet(reply);
}

UploadCoursewareStateCallback::~UploadCoursewareStateCallback() = default;

void UploadCoursewareStateCallback::handle(uint state, std::string name)
{
    // Converted once for the signal and for the log lines that format through QString.
    const QString text = QString::fromStdString(name);
    // A failure is reported by the upload's reply itself.
    if (state != kUploadFailed)
        emit Facade()->SigUploadCoursewareState(state, text);
    // This switch only logs. A state outside the four known values has already been emitted above
    // and leaves no log line.
    switch (state) {
        case kUploading:
            LOG(INFO) << "uploading:" << name;
            break;
        case kUploadSuccess:
            LOG(INFO) << "upload success:" << name;
            break;
        case kUploadFailed:
            LOG(INFO) << QStringLiteral("upload failed: %1").arg(text).toStdString();
            break;
        case kUploadSizeNotAllowed:
            LOG(INFO) << QStringLiteral("upload file size not allowed: %1").arg(text).toStdString();
            break;
        default:
            break;
    }
}

}  // namespace velqo
