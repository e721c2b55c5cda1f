#pragma once

// One reply callback per backend call. Each reads the body into the call's
// reply record, stores what the session keeps of a reply without error in
// the session store, and emits the call's signal on the facade: always, or
// only for a reply without error, as its call needs. They run on the thread
// that performed the request.

#include "mirolan/backend/http_connection_callback2.h"

#include <QString>

#include <string>

#define VELQO_REPLY_CALLBACK(Name)                     \
    class Name : public HttpConnectionCallback2 {      \
    public:                                            \
        void handle(const std::string& body) override; \
    };

namespace velqo {

// Stores the user; for a teacher, then asks for the courseware list.
VELQO_REPLY_CALLBACK(LoginCallback)
// Kept by the registry only; reads nothing and emits nothing.
VELQO_REPLY_CALLBACK(CourseListCallback)
// Stores the channels, then fetches the members (blocking) before emitting,
// so the member list is complete when the classroom starts. A success that
// lacks what a lesson needs is emitted as an error (600) and keeps nothing.
VELQO_REPLY_CALLBACK(EnterCourseRoomCallback)
// Emits the upload state (1 stored, 2 failed), then the reply.
VELQO_REPLY_CALLBACK(UploadCoursewareCallback)
VELQO_REPLY_CALLBACK(CoursewareListCallback)
// Any successful delete empties the whole cached courseware list.
VELQO_REPLY_CALLBACK(DeleteCoursewareCallback)
VELQO_REPLY_CALLBACK(CoursewareImgListCallback)
VELQO_REPLY_CALLBACK(StartRecordCallback)
VELQO_REPLY_CALLBACK(StopRecordCallback)
// Emits the reply's error flag: true when the upload failed.
VELQO_REPLY_CALLBACK(UploadRecordFileCallback)
// Stores the uids; emits nothing.
VELQO_REPLY_CALLBACK(AllAgoraUidCallback)
VELQO_REPLY_CALLBACK(DelayCourseCallback)
// Emits only a reply without error.
VELQO_REPLY_CALLBACK(RemoteHelpCallback)
VELQO_REPLY_CALLBACK(CancelRmtHelpCallback)
VELQO_REPLY_CALLBACK(QueryRmtHelpStateCallback)
// Serves every page-image download (the registry's one instance).
VELQO_REPLY_CALLBACK(CoursewareImgCallback)
VELQO_REPLY_CALLBACK(FeedbackCallback)
// The two comment replies: envelope only, emitted whenever the body is a
// JSON object, whatever its error flag.
VELQO_REPLY_CALLBACK(TeacherCommentCallback)
VELQO_REPLY_CALLBACK(StudentCommentCallback)
// Logs the body first; emits only a reply without error.
VELQO_REPLY_CALLBACK(SaveDeviceInfoCallback)
// The command log's reply is of no interest.
VELQO_REPLY_CALLBACK(SendAgoraCommandCallback)
VELQO_REPLY_CALLBACK(RequestCoursewareInfoCallback)
VELQO_REPLY_CALLBACK(AllAgoraUserInfoCallback)

// Stores the rating tags; emits only a reply without error, stamped with
// the level it was asked for.
class StarCommentCallback : public HttpConnectionCallback2 {
public:
    explicit StarCommentCallback(std::string star = std::string());
    void handle(const std::string& body) override;

private:
    std::string star_;
};

// Stamps the reply with the course it finished, whatever the backend sent.
class FinishCourseCallback : public HttpConnectionCallback2 {
public:
    explicit FinishCourseCallback(std::string course_uuid = std::string());
    void handle(const std::string& body) override;

private:
    std::string course_uuid_;
};

// The states of a queued courseware upload.
enum UploadState : uint { kUploading = 0, kUploadSuccess = 1, kUploadFailed = 2, kUploadSizeNotAllowed = 3 };

// Reports a queued upload's state: emitted (except failures, which the
// upload reply reports) and logged.
class UploadCoursewareStateCallback {
public:
    virtual ~UploadCoursewareStateCallback();
    virtual void handle(uint state, std::string name);
};

}  // namespace velqo

#undef VELQO_REPLY_CALLBACK
