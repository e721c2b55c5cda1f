#pragma once

// The client's one door to the backend's HTTP API. Each Req* method fills
// its call's request record, builds the request object, attaches a fresh
// reply callback and sends, blocking on the calling thread (async false:
// the callback has run and its signal has gone out before the method
// returns) or on a worker thread of the network client (async true). The
// answer never comes back as a return value: the callback stores session
// data in the session store and emits the call's signal.
//
// Blocking is a local event loop on the calling thread: on the user-
// interface thread it goes on handling that thread's events (messages,
// timers, the lesson's end) until the answer is in. The caller's object
// may thus be closed or asked to go while it waits; a deletion through
// ModalHook::DeleteAfterModalRuns waits for the loop, and code after a
// blocking call checks its object still lives (QPointer) as after a box.

#include "mirolan/backend/reply_metatypes.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace velqo {

class HttpConnCallback;
class HttpConnectBase2;
class ResponseCallbackRegistry;
class SessionStore;

// The user type a login sends for a role index: "teacher", "student",
// "monitor", "cc", "cr"; empty for every other index.
std::string GetUserTypeName(int role);

class BackendServer : public QObject {
    Q_OBJECT
public:
    // The process-wide facade, made on first use (on the user-interface
    // thread during start-up) and destroyed at exit.
    static BackendServer* GetInstance();
    ~BackendServer() override;

    bool ReqLogin(const std::string& phone, const std::string& password, bool async);
    bool ReqLoginCRM(const std::string& loginName, const std::string& password, const std::string& userType,
                     bool async);
    // A hash and the time stamp that keyed it, both sent unchanged.
    bool ReqLoginHashed(const std::string& phone, const std::string& hashedPassword,
                        const std::string& timestamp, bool async);

    bool ReqEnterCourseRoom(const std::string& courseUuid, int flag, bool async);
    bool ReqFinishCourse(const std::string& courseUuid, bool async);
    // Asynchronous finish, for a teacher and a named course only.
    bool ReqFinishCourseIfNeeded(const std::string& courseUuid);
    bool ReqDelayCourse(const std::string& courseUuid, unsigned overtime, bool async);
    // Sends nothing (no flow lists courses through the facade).
    bool ReqCourseList(const std::string& courseType);

    bool ReqCoursewareList(bool async);
    bool ReqDelCourseware(const std::string& coursewareId, bool async);
    bool ReqCoursewareImgList(const std::string& coursewareUuid, bool async);
    bool ReqCoursewareInfo(const std::string& coursewareUuid, bool async);

    bool ReqAllAgoraUserInfo(const std::string& courseUuid, bool async);
    bool ReqAllAgoraUid(const std::string& courseUuid, bool async);

    bool ReqRemoteHelp(const std::string& assistanceId, const std::string& assistancePwd,
                       const std::string& issue, bool async);
    bool ReqCancelRmtHelp(const std::string& technicalAssistanceUuid, bool async);
    bool ReqQueryRmtHelpState(const std::string& technicalAssistanceUuid, bool async);

    bool ReqFeedback(const std::string& token, const std::string& content, const std::string& osName,
                     const std::string& version, bool async);
    bool ReqTeacherComment(const std::string& courseUuid, const std::string& appraiseContent, bool async);
    bool ReqStudentComment(const std::string& courseUuid, const std::string& star, const std::string& remark,
                           const std::vector<std::string>& tagUuids, bool async);
    bool ReqStarComment(const std::string& star, bool async);
    bool ReqSaveDeviceInfo(const SaveDeviceInfoRequest& request, bool async);
    // Logs one real-time engine command of the entered classroom.
    bool ReqSendAgoraCommand(const std::string& agoraType, const std::string& agoraCode, bool async);

    bool ReqStartRecord(const std::string& token, const std::string& recordId,
                        const std::string& signallingChannelId, const std::string& commChannelId,
                        const std::string& courseUuid, const std::string& idleLimitSec,
                        const std::string& recordRole, const std::string& recordRoleUid, bool async);
    bool ReqStopRecord(const std::string& token, const std::string& courseUuid, bool async);
    bool ReqUploadRecordFile(const std::string& file, const std::string& courseUuid, bool async);

    // Downloads a picture to a temporary file of its own; the picture
    // arrives through SigReqUserAvatarRet.
    bool ReqUserAvatar(const std::string& url, bool async);

    // Blocking: looks the course up in the role's course list and hands it
    // to the session store; false when the list cannot be had or lacks it.
    bool FetchCourseInfo(const std::string& courseUuid);

    // Courseware transfer. Queues a file of at most 100 MiB for upload (the
    // bool is not used); a larger one is refused with upload state 3 and its
    // name, a missing one silently. Any call makes the queue.
    bool ReqUploadCourseware(const std::string& path, bool async);
    // One page image into "<courseware folder>/<uuid>/<imageName>", fetched
    // only when no copy there passes the digest; the outcome comes through
    // SigReqCoursewareImgRet. False for an empty URL (nothing is reported)
    // and for names that are not one safe path part (an error is reported).
    bool ReqCoursewareImg(const std::string& imageUrl, const std::string& coursewareUuid,
                          const std::string& md5, const std::string& imageName, bool async);
    // Pages start to end-1 of a copy of courseware, one after the other on a
    // worker thread of their own.
    bool ReqCoursewareImages(const Courseware& courseware, int start, int end);
    // Every page of a courseware on a worker thread of its own, each one
    // reported by SigPreloadCoursewareProgress; false for an id that is not
    // one safe path part.
    bool DownloadCourseware(const std::string& coursewareId);
    // The two most recently updated coursewares of the teacher.
    bool PreloadCoursewares();

    // Emits SigReqUserAvatarRet on the facade's thread (the user interface),
    // where the picture becomes the pixmap the receiver owns: a null
    // pointer when there is no picture.
    void EmitUserAvatar(std::optional<QImage> picture);

signals:
    void SigReqLoginRet(LoginResponse);
    void SigReqEnterCourseRoomRet(EnterCourseRoomResponse);
    void SigReqFinishCourseRet(FinishCourseResponse);
    void SigReqCoursewareImgListRet(CoursewareImgListResponse);
    void SigReqCoursewareImgRet(CoursewareImgResponse);
    void SigReqCourseListRet(CourseListResponse);
    void SigReqUploadCoursewareRet(UploadCoursewareResponse);
    // The reply's error flag: true when the upload failed.
    void SigReqUploadRecordFile(bool success);
    void SigReqCoursewareListRet(CoursewareListResponse);
    void SigReqDelCoursewareRet(DeleteCoursewareResponse);
    void SigUploadCoursewareState(uint state, QString courseware_name);
    void SigReqRecordRet(StartRecordResponse);
    void SigReqRecordRet(StopRecordResponse);
    void SigDelayCourseRet(DelayCourseResponse);
    void SigReqFeedbackRet(FeedbackResponse);
    void SigReqRemoteHelpRet(RemoteHelpResponse);
    void SigReqCancelRmtHelpRet(CancelRmtHelpResponse);
    void SigReqQueryRmtHelpStateRet(QueryRmtHelpStateResponse);
    void SigReqTeacherCommentRet(TeacherCommentResponse);
    void SigReqStudentCommentRet(StudentCommentResponse);
    void SigReqStarCommentRet(StarCommentResponse);
    void SigReqSaveDeviceInfoRet(SaveDeviceInfoResponse);
    void SigReqCoursewareInfoRet(CoursewareInfoResponse);
    void SigReqAllAgoraUserInfoRet(AllAgoraUserInfoResponse);
    void SigReqUserAvatarRet(QPixmap*);
    void SigDownloadProgress(QString url, qlonglong bytesReceived, qlonglong bytesTotal);
    void SigUploadProgress(QString url, qlonglong bytes_sent, qlonglong bytes_total);
    void SigPreloadCoursewareProgress(int cur_index, int total, QString id);

public slots:
    // The home page's preload of one courseware.
    bool PreloadCourseware(const QString& coursewareId);

private:
    BackendServer();

    static SessionStore* Store();
    // Attaches callback (the request deletes it after delivering) and sends.
    static bool Send(HttpConnectBase2& connect, HttpConnCallback* callback, bool async);

    ResponseCallbackRegistry* registry_;
};

}  // namespace velqo
