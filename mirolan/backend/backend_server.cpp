/*
 * Sends the client's requests to the server. A typical Req method fills a request from its
 * arguments and the session store, wraps it in a connection and hands that to Send with a new
 * callback, which receives the reply. The token is read from the store when the request is built,
 * so a login must have filled it before; a few methods take the token from the caller instead.
 * FetchCourseInfo works differently: it waits for the reply and reads it itself. EmitUserAvatar
 * brings a finished picture back to this object's thread.
 */
#include "mirolan/backend/backend_server.h"

#include "mirolan/backend/agora_command_log.h"
#include "mirolan/backend/http_connect_callback.h"
#include "mirolan/backend/response_callback_registry.h"
#include "mirolan/backend/session_store.h"
#include "mirolan/backend/user_avatar_callback.h"

#include "libbedrock/identifiers.h"
#include "libbedrock/password_hash.h"
#include "libbedrock/path_helpers.h"
#include "libbedrock/time_stamps.h"
#include "libcomms/api_get_connects.h"
#include "libcomms/api_post_connects.h"
#include "libcomms/api_transfer_connects.h"
#include "libcomms/query_writer.h"
#include "libcomms/role_type.h"
#include "libcomms/struct_json_writer.h"
#include "libcomms/url_configurator.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QThread>
#include <QUuid>

#include <array>
#include <utility>

namespace velqo {

namespace {

// A GET of one of the endpoints that the facade completes itself.
std::string QueryUrl(UrlConfigurator::Url key, const char* name, const std::string& value)
{
    // Read on each call, so the address carries the token the store holds at that moment.
    const std::string token = SessionStore::Instance()->GetToken();
    return UrlConfigurator::GetInstance()->GetUrl(key) +
           QueryWriter().Add("token", token).Add(name, value).Text();
}

// The non-empty tags in order, joined by ",".
std::string JoinTags(const std::vector<std::string>& tags)
{
    std::string joined;
    for (const std::string& tag : tags) {
        // Skipped before the comma is considered, so empty tags leave no gaps: "a", "", "b" gives
        // "a,b", and a list of empty tags gives an empty text.
        if (tag.empty())
            continue;
        if (!joined.empty())
            joined += ",";
        joined += tag;
    }
    return joined;
}

// The login record both phone logins share.
LoginRequest PhoneLogin(const std::string& phone, const std::string& password, const std::string& timestamp)
{
    // The password must already be hashed with this same timestamp, because both travel in the
    // record. The user type comes from the role in the store, so the role has to be set before a
    // phone login.
    LoginRequest request;
    request.set_phone(phone);
    request.set_password(password);
    request.set_deviceType("PC");
    request.set_userType(GetUserTypeName(SessionStore::Instance()->GetRole()));
    request.set_timestamp(timestamp);
    request.set_deviceId(GetDeviceID());
    return request;
}

}  // namespace

std::string GetUserTypeName(int role)
{
    // The role is the index: 1 gives "student". Roles 5 to 9 have an empty name, and the range
    // test gives the same empty text for -1 or 10, so callers cannot tell the two cases apart.
    static const std::array<const char*, 10> kNames = {"teacher", "student", "monitor", "cc", "cr",
                                                       "",        "",        "",        "",   ""};
    if (role < 0 || role >= static_cast<int>(kNames.size()))
        return {};
    return kNames[role];
}

BackendServer* BackendServer::GetInstance()
{
    // Built on first use, by whichever thread calls first; C++ guarantees a single construction
    // even when several threads arrive together. The constructor moves the object to the
    // application's thread if an application object exists by then, so a first call made earlier
    // leaves it on the calling thread.
    static BackendServer instance;
    return &instance;
}

BackendServer::BackendServer() : registry_(new ResponseCallbackRegistry)
{
    // The avatar becomes a pixmap on this object's thread: the user
    // interface's, whichever thread asked first.
    if (QCoreApplication::instance() != nullptr)
        moveToThread(QCoreApplication::instance()->thread());
}

BackendServer::~BackendServer()
{
    // The registry is made in the constructor and owned here; for the shared instance this runs
    // during static destruction, after main has returned.
    delete registry_;
}

SessionStore* BackendServer::Store()
{
    return SessionStore::Instance();
}

bool BackendServer::Send(HttpConnectBase2& connect, HttpConnCallback* callback, bool async)
{
    // Attached before the connection starts, since a synchronous connect runs within this call and
    // a reply could otherwise find no callback.
    connect.setRespCallback(callback);
    if (async)
        connect.connect_async();
    else
        connect.connect();
    // True says that the request was handed over, not that it succeeded; the outcome goes to the
    // callback. Callers in this class pass a connection that lives on their stack, so an
    // asynchronous transfer must not rely on that object after Send returns.
    return true;
}

bool BackendServer::ReqLogin(const std::string& phone, const std::string& password, bool async)
{
    // Taken once and used twice: the hash is computed with this timestamp and the request carries
    // it. Two separate readings could differ, and the hash would then not belong to the timestamp
    // sent.
    const std::string timestamp = GetTimestamp();
    LoginConnect connect(PhoneLogin(phone, CryptPassword(phone, password, timestamp), timestamp));
    return Send(connect, new LoginCallback, async);
}

bool BackendServer::ReqLoginCRM(const std::string& loginName, const std::string& password,
                                const std::string& userType, bool async)
{
    // As in ReqLogin, one timestamp serves both the hash and the request. The login name takes the
    // phone's place in the hash.
    const std::string timestamp = GetTimestamp();
    LoginRequestCRM request;
    request.set_loginName(loginName);
    request.set_password(CryptPassword(loginName, password, timestamp));
    request.set_deviceType("PC");
    // Given by the caller here, while the phone logins derive it from the stored role.
    request.set_userType(userType);
    request.set_timestamp(timestamp);
    // A new identifier for each login, unlike the phone logins, which send GetDeviceID().
    request.set_deviceId(CreateGuid());
    LoginConnectCRM connect(request);
    return Send(connect, new LoginCallback, async);
}

bool BackendServer::ReqLoginHashed(const std::string& phone, const std::string& hashedPassword,
                                   const std::string& timestamp, bool async)
{
    // No hashing happens here: the timestamp must be the one the caller's hash was made with, so a
    // fresh one must not be put in its place.
    LoginConnect connect(PhoneLogin(phone, hashedPassword, timestamp));
    return Send(connect, new LoginCallback, async);
}

bool BackendServer::ReqEnterCourseRoom(const std::string& courseUuid, int flag, bool async)
{
    // Course and flag are stored before the request goes out, so code that handles the reply finds
    // them in place. They are not taken back here if the request fails. The flag is not part of
    // the request.
    Store()->SetCourseUuid(courseUuid);
    Store()->SetClassRoomFlag(flag);
    EnterCourseRoomRequest request;
    request.set_token(Store()->GetToken());
    request.set_courseUuid(courseUuid);
    EnterCourseRoomConnect connect(request);
    return Send(connect, new EnterCourseRoomCallback, async);
}

bool BackendServer::ReqFinishCourse(const std::string& courseUuid, bool async)
{
    FinishCourseRequest request;
    request.set_token(Store()->GetToken());
    request.set_courseUuid(courseUuid);
    FinishCourseConnect connect(request);
    // The callback is given the course, so it knows which one the reply concerns without asking
    // the store, whose current course may have changed by then.
    return Send(connect, new FinishCourseCallback(courseUuid), async);
}

bool BackendServer::ReqFinishCourseIfNeeded(const std::string& courseUuid)
{
    // For other roles, or with no course, nothing is sent and the answer is still true. The
    // request is asynchronous, so the caller does not wait for the course to be finished.
    if (Store()->GetRole() == kRoleTeacher && !courseUuid.empty())
        ReqFinishCourse(courseUuid, true);
    return true;
}

bool BackendServer::ReqDelayCourse(const std::string& courseUuid, unsigned overtime, bool async)
{
    DelayCourseRequest request;
    request.set_courseUuid(courseUuid);
    request.set_token(Store()->GetToken());
    request.overtime = overtime;
    DelayCourseConnect connect(request);
    return Send(connect, new DelayCourseCallback, async);
}

bool BackendServer::ReqCourseList(const std::string&)
{
    return true;
}

bool BackendServer::ReqCoursewareList(bool async)
{
    CoursewareListRequest request;
    request.set_token(Store()->GetToken());
    CoursewareListConnect connect(request);
    return Send(connect, new CoursewareListCallback, async);
}

bool BackendServer::ReqDelCourseware(const std::string& coursewareId, bool async)
{
    DeleteCoursewareRequest request;
    request.set_token(Store()->GetToken());
    request.set_coursewareId(coursewareId);
    DeleteCoursewareConnect connect(request);
    return Send(connect, new DeleteCoursewareCallback, async);
}

bool BackendServer::ReqCoursewareImgList(const std::string& coursewareUuid, bool async)
{
    CoursewareImgListRequest request;
    request.set_token(Store()->GetToken());
    request.set_coursewareUuid(coursewareUuid);
    CoursewareImgListConnect connect(request);
    return Send(connect, new CoursewareImgListCallback, async);
}

bool BackendServer::ReqCoursewareInfo(const std::string& coursewareUuid, bool async)
{
    // A GET whose parameters, the token among them, travel in the address; most other requests
    // here fill a request record instead.
    HttpGetConnect connect(QueryUrl(UrlConfigurator::req_courseware_info, "coursewareUuid", coursewareUuid));
    return Send(connect, new RequestCoursewareInfoCallback, async);
}

bool BackendServer::ReqAllAgoraUserInfo(const std::string& courseUuid, bool async)
{
    HttpGetConnect connect(QueryUrl(UrlConfigurator::req_all_agora_user_info, "courseUuid", courseUuid));
    return Send(connect, new AllAgoraUserInfoCallback, async);
}

bool BackendServer::ReqAllAgoraUid(const std::string& courseUuid, bool async)
{
    AllAgoraUidRequest request;
    request.set_token(Store()->GetToken());
    request.set_courseUuid(courseUuid);
    AllAgoraUidConnect connect(request);
    return Send(connect, new AllAgoraUidCallback, async);
}

bool BackendServer::ReqRemoteHelp(const std::string& assistanceId, const std::string& assistancePwd,
                                  const std::string& issue, bool async)
{
    RemoteHelpRequest request;
    request.set_token(Store()->GetToken());
    request.set_assistanceId(assistanceId);
    request.set_assistancePwd(assistancePwd);
    request.set_issue(issue);
    RemoteHelpConnect connect(request);
    return Send(connect, new RemoteHelpCallback, async);
}

bool BackendServer::ReqCancelRmtHelp(const std::string& technicalAssistanceUuid, bool async)
{
    CancelRmtHelpRequest request;
    request.set_token(Store()->GetToken());
    request.set_technicalAssistanceUuid(technicalAssistanceUuid);
    CancelRmtHelpConnect connect(request);
    return Send(connect, new CancelRmtHelpCallback, async);
}

bool BackendServer::ReqQueryRmtHelpState(const std::string& technicalAssistanceUuid, bool async)
{
    QueryRmtHelpStateRequest request;
    request.set_token(Store()->GetToken());
    request.set_technicalAssistanceUuid(technicalAssistanceUuid);
    QueryRmtHelpStateConnect connect(request);
    return Send(connect, new QueryRmtHelpStateCallback, async);
}

bool BackendServer::ReqFeedback(const std::string& token, const std::string& content,
                                const std::string& osName, const std::string& version, bool async)
{
    FeedbackRequest request;
    // The token is the caller's, not the store's, so the caller decides on whose behalf the
    // feedback goes.
    request.token = token;
    request.content = content;
    request.osName = osName;
    request.version = version;
    FeedbackConnect connect(request);
    return Send(connect, new FeedbackCallback, async);
}

bool BackendServer::ReqTeacherComment(const std::string& courseUuid, const std::string& appraiseContent,
                                      bool async)
{
    TeacherCommentRequest request;
    request.set_token(Store()->GetToken());
    request.set_courseUuid(courseUuid);
    request.set_appraiseContent(appraiseContent);
    TeacherCommentConnect connect(request);
    return Send(connect, new TeacherCommentCallback, async);
}

bool BackendServer::ReqStudentComment(const std::string& courseUuid, const std::string& star,
                                      const std::string& remark, const std::vector<std::string>& tagUuids,
                                      bool async)
{
    StudentCommentRequest request;
    request.set_token(Store()->GetToken());
    request.set_courseUuid(courseUuid);
    request.set_remark(remark);
    request.set_star(star);
    // The tags travel as one comma-separated text. A tag that itself held a comma would read as
    // two, as nothing is escaped.
    request.set_classAppraiseStarUuids(JoinTags(tagUuids));
    StudentCommentConnect connect(request);
    return Send(connect, new StudentCommentCallback, async);
}

bool BackendServer::ReqStarComment(const std::string& star, bool async)
{
    StarCommentRequest request;
    request.set_token(Store()->GetToken());
    request.set_star(star);
    StarCommentConnect connect(request);
    // The callback keeps the star value that was asked for, so the reply can be matched to it when
    // several requests are under way.
    return Send(connect, new StarCommentCallback(star), async);
}

bool BackendServer::ReqSaveDeviceInfo(const SaveDeviceInfoRequest& request, bool async)
{
    // Sent as the caller filled it; no token is added from the store here.
    SaveDeviceInfoConnect connect(request);
    return Send(connect, new SaveDeviceInfoCallback, async);
}

bool BackendServer::ReqSendAgoraCommand(const std::string& agoraType, const std::string& agoraCode,
                                        bool async)
{
    // The course comes from the classroom information, not from the course that ReqEnterCourseRoom
    // stores, so that information must be set before commands are logged.
    ClassRoomModuleInfo classroom;
    Store()->GetClassRoomModuleInfo(classroom);
    AgoraCommandLog log;
    log.token = Store()->GetToken();
    log.courseUuid = classroom.course_.courseUuid;
    log.agoraUuid = std::to_string(Store()->GetAgoraUid());
    log.agoraType = agoraType;
    log.agoraCode = agoraCode;
    HttpPostConnect connect;
    connect.setRequestUrl(UrlConfigurator::GetInstance()->GetUrl(UrlConfigurator::req_send_agora_cmd_log));
    // The fields are written from the record's own key list, so a member added to AgoraCommandLog
    // must be added to its VELQO_META as well to be sent.
    connect.setData(StructJsonWriter().Write(log));
    return Send(connect, new SendAgoraCommandCallback, async);
}

bool BackendServer::ReqStartRecord(const std::string& token, const std::string& recordId,
                                   const std::string& signallingChannelId, const std::string& commChannelId,
                                   const std::string& courseUuid, const std::string& idleLimitSec,
                                   const std::string& recordRole, const std::string& recordRoleUid,
                                   bool async)
{
    StartRecordRequest request;
    // Token and course are both passed in, as in ReqStopRecord, so a recording request does not
    // depend on what the store holds at that moment.
    request.set_token(token);
    request.set_recordId(recordId);
    request.set_signallingChannelId(signallingChannelId);
    request.set_commChannelId(commChannelId);
    request.set_courseUuid(courseUuid);
    request.set_idleLimitSec(idleLimitSec);
    request.set_recordRole(recordRole);
    request.set_recordRoleUid(recordRoleUid);
    StartRecordConnect connect(request);
    return Send(connect, new StartRecordCallback, async);
}

bool BackendServer::ReqStopRecord(const std::string& token, const std::string& courseUuid, bool async)
{
    StopRecordRequest request;
    request.set_token(token);
    request.set_courseUuid(courseUuid);
    StopRecordConnect connect(request);
    return Send(connect, new StopRecordCallback, async);
}

bool BackendServer::ReqUploadRecordFile(const std::string& file, const std::string& courseUuid, bool async)
{
    UploadRecordFileRequest request;
    request.set_token(Store()->GetToken());
    request.set_courseUuid(courseUuid);
    request.set_file(file);
    UploadRecordFileConnect connect(request);
    return Send(connect, new UploadRecordFileCallback, async);
}

bool BackendServer::ReqUserAvatar(const std::string& url, bool async)
{
    // A name of our own: a name taken from the address could reach outside
    // the folder or land on a file kept there.
    const QString path = QString::fromStdWString(CreateTempDirectory(std::string())) + "avatar-" +
                         QUuid::createUuid().toString(QUuid::Id128) + ".img";
    // The same path goes to the connection, which writes the file, and to the callback, which
    // needs it to find the picture. The new identifier gives each download its own file, so two
    // downloads at once do not overwrite each other.
    HttpDownloadFileConnect connect;
    connect.setRequestUrl(url);
    connect.setFilePath(path.toStdWString());
    return Send(connect, new UserAvatarCallback(path), async);
}

bool BackendServer::FetchCourseInfo(const std::string& courseUuid)
{
    // Technical support (and a missing role) has no course list to look in.
    const int role = Store()->GetRole();
    // Filled in by EndpointFor, but used here just to learn whether the role has a list. The range
    // test comes first, so a number outside the known roles is not cast to RoleType.
    UrlConfigurator::Url key;
    if (role < kRoleTeacher || role > kRoleTechnicalSupport ||
        !CourseListConnect::EndpointFor(static_cast<RoleType>(role), courseUuid, key))
        return false;
    CourseListRequest request;
    request.set_courseType(courseUuid);
    request.set_token(Store()->GetToken());
    // One page of up to 10000 courses is read; no second page is requested, so a course beyond it
    // counts as not found.
    request.set_pageNo("1");
    request.set_pageSize("10000");
    CourseListConnect connect(request, static_cast<RoleType>(role));
    // Synchronous, as the reply is parsed right below: the calling thread waits for the server, so
    // a call on the user-interface thread holds up the windows.
    connect.connect();
    const auto reply = HttpConnectionCallback2::ParseResponse<CourseListResponse, CourseListResponseEx>(
        connect.getResponse());
    if (reply.hasError)
        return false;
    for (const auto& item : reply.data.list) {
        if (item.courseUuid == courseUuid) {
            // The first match is stored as JSON text and ends the search. On the paths that return
            // false the store keeps the course information it had.
            Store()->SetCourseInfo(StructJsonWriter().Write(item));
            return true;
        }
    }
    return false;
}

void BackendServer::EmitUserAvatar(std::optional<QImage> picture)
{
    // With AutoConnection the function runs at once when the caller is on this object's thread,
    // and is queued otherwise. The picture is moved into the lambda, so it outlives the caller.
    // The pixmap is made inside it because QPixmap belongs to the user-interface thread, while a
    // QImage may be passed between threads.
    QMetaObject::invokeMethod(
        this,
        [this, picture = std::move(picture)] {
            // The receiver owns the pixmap: none is made for nobody.
            const bool heard =
                isSignalConnected(QMetaMethod::fromSignal(&BackendServer::SigReqUserAvatarRet));
            // A null pointer reports that there is no picture, so receivers must test for it. All
            // connected slots get the same pointer, so no more than one of them may take
            // ownership.
            emit SigReqUserAvatarRet(picture && heard ? new QPixmap(QPixmap::fromImage(*picture)) : nullptr);
        },
        Qt::AutoConnection);
}

}  // namespace velqo

// The meta-object code here, not in the library's shared one: a program that
// uses this class then links only what the class uses.
#include "moc_backend_server.cpp"
