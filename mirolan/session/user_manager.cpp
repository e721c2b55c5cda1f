#include "mirolan/session/user_manager.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/backend/page_image_fetch.h"
#include "mirolan/session/protobuf_socket_server.h"

#include "libbedrock/application_config.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/program_names.h"
#include "libcomms/client_network_configurator.h"
#include "libcomms/client_proxy.h"
#include "libcomms/detached_workers.h"
#include "libcomms/role_type.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>

#include <glog/logging.h>

#include <algorithm>
#include <iterator>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace velqo {

namespace {

using Guard = std::lock_guard<std::mutex>;

constexpr int kCoursewareListType = 1;

// Reads one course item; knows whether the text was an item at all (a
// parse of an array or of an empty object leaves the item untouched).
class CourseItemReader : public CourseResponseEx {
public:
    bool Read(const std::string& text)
    {
        return Deserialize(text.c_str()) && document_.isObject() && !document_.object().isEmpty();
    }
};

template <typename List, typename Matches>
const typename List::value_type* FindFirst(const List& list, Matches matches)
{
    for (const auto& item : list) {
        if (matches(item))
            return &item;
    }
    return nullptr;
}

std::vector<uint32_t> UidsOf(const std::vector<ClassroomAllAgoraUser::AgoraUser>& users)
{
    std::vector<uint32_t> uids;
    uids.reserve(users.size());
    for (const auto& user : users)
        uids.push_back(user.agoraUid);
    return uids;
}

// Merges list into courses by courseUuid: a known course is replaced, others
// appended in order. Items are moved when list is an rvalue. index maps each
// courseUuid of courses to its position and is kept with them, so a reply of
// known courses is merged without hashing the whole store again.
template <typename List>
void MergeCourses(std::vector<UserManager::CourseItem>& courses,
                  std::unordered_map<std::string, std::size_t>& index, List&& list)
{
    using Item = std::conditional_t<std::is_lvalue_reference_v<List>, const UserManager::CourseItem&,
                                    UserManager::CourseItem&&>;
    // Into an empty store (the first reply) every course goes in new: room
    // for all of them at once, not grown and moved as they come.
    if (courses.empty()) {
        courses.reserve(list.size());
        index.reserve(list.size());
    }
    // A reply lists known courses in the order they were stored: the course
    // after the last one met is tried before the index.
    std::size_t next = 0;
    for (auto& item : list) {
        std::size_t at = next;
        if (at >= courses.size() || courses[at].courseUuid != item.courseUuid) {
            const auto known = index.find(item.courseUuid);
            at = known != index.end() ? known->second : courses.size();
        }
        if (at < courses.size()) {
            courses[at] = static_cast<Item>(item);
        } else {
            index.emplace(item.courseUuid, at);
            courses.push_back(static_cast<Item>(item));
        }
        next = at + 1;
    }
}

}  // namespace

UserManager* UserManager::GetInstance()
{
    static UserManager instance;
    return &instance;
}

UserManager::UserManager()
    : role_(GetApplicationRole()), heartbeat_server_(std::make_unique<ProtobufSocketServer>())
{
    user_.userType_ = "student";
    SessionStore::Install(this);
    connect(this, &UserManager::SigStartHeartBeat, this, &UserManager::OnStartHeartBeat,
            Qt::QueuedConnection);
}

UserManager::~UserManager()
{
    delete heartbeat_;
    if (SessionStore::Instance() == this)
        SessionStore::Install(nullptr);
}

int UserManager::GetRole()
{
    return role_;
}

void UserManager::SetRole(int role)
{
    role_ = role;
}

QString UserManager::GetRoleName(int role)
{
    static const char* const kNames[] = {"teacher", "student", "monitor", "cc", "cr", "ta"};
    if (role < 0 || role >= static_cast<int>(std::size(kNames)))
        return QString();
    return QString::fromLatin1(kNames[role]);
}

QString UserManager::GetUserMark()
{
    const int role = role_;
    Guard guard(lock_);
    if (role == kRoleTeacher || role == kRoleStudent)
        return QString::fromStdString(user_.phone_);
    if (role >= kRoleClassMonitor && role <= kRoleHeadTeacher)
        return QString::fromStdString(user_.login_name_);
    return QString();
}

std::string UserManager::GetToken()
{
    Guard guard(lock_);
    return user_.token_;
}

uint32_t UserManager::GetAgoraUid()
{
    return agora_uid_;
}

bool UserManager::GetUserInfo(UserInfo& user)
{
    Guard guard(lock_);
    user = user_;
    return true;
}

void UserManager::SetUserInfo(const LoginResponse& reply)
{
    if (reply.hasError)
        return;
    const LoginResponse::Data& data = reply.data;
    Guard guard(lock_);
    user_.token_ = data.token;
    user_.userName_ = data.userName;
    user_.userType_ = data.userType;
    user_.phone_ = data.phone;
    // The flag travels on as a one-character text of code 0 or 1.
    user_.registerIMFlag_ = std::string(1, static_cast<char>(data.registerIMFlag));
    user_.userUuid_ = data.userUuid;
    user_.user_device_type_ = data.deviceType;
    user_.user_device_id_ = data.deviceId;
    user_.agoraUid_ = data.agoraUid;
    user_.login_name_ = data.loginName;
    user_.isFirst_ = data.isFirst;
    agora_uid_ = data.agoraUid;
}

bool UserManager::GetClassRoomModuleInfo(ClassRoomModuleInfo& info)
{
    Guard guard(lock_);
    info = classroom_;
    return true;
}

void UserManager::SetClassRoomModuleInfo(const EnterCourseRoomResponse& reply)
{
    if (reply.hasError)
        return;
    const EnterCourseRoomResponse::Data& data = reply.data;
    Guard guard(lock_);
    classroom_.commChannelId_ = data.commChannelId;
    classroom_.signallingChannelId_ = data.signallingChannelId;
    classroom_.recordId_ = std::to_string(data.recordId);
    classroom_.sysTime_ = data.sysTime;
    classroom_.channelKey_ = data.channelKey;
    classroom_.signalingKey_ = data.signalingKey;
    classroom_.turnUsername_ = data.turnUsername;
    classroom_.turnPassword_ = data.turnPassword;
}

void UserManager::SetCourseInfo(const std::string& course_json)
{
    CourseItemReader reader;
    if (!reader.Read(course_json))
        return;
    const CourseItem& item = reader.GetParseObjectRef();
    Guard guard(lock_);
    Course& course = classroom_.course_;
    course.courseUuid = item.courseUuid;
    course.courseDate = item.courseDate;
    course.startTime = item.startTime;
    course.endTime = item.endTime;
    course.subject = item.subject;
    course.courseType = item.courseType;
    course.grade = item.grade;
    course.classType = item.classType;
    course.studentList = item.studentList;
    if (role_ == kRoleTeacher)
        course.teacherName = user_.userName_;
}

void UserManager::SetCourseUuid(const std::string& course_uuid)
{
    if (course_uuid.empty())
        return;
    Guard guard(lock_);
    classroom_.course_.courseUuid = course_uuid;
}

void UserManager::SetClassRoomFlag(int flag)
{
    Guard guard(lock_);
    classroom_.classRoomFlag_ = flag;
}

void UserManager::SetAllAgoraUid(const ClassroomAllAgoraUid::Data& uids)
{
    Guard guard(lock_);
    classroom_.agoraUids_ = uids;
    Course& course = classroom_.course_;
    if (!TakesRoleUids(course))
        return;
    course.studentList.front().channelStudentId = uids.stuAgoraUid;
    course.channelTeacherId = uids.teaAgoraUid;
    course.channelPatriarchId = uids.patAgoraUid;
}

bool UserManager::TakesRoleUids(const Course& course)
{
    return course.studentList.size() == 1 && course.classType == "1T1";
}

void UserManager::SetAllAgoraUserInfo(const ClassroomAllAgoraUser& users)
{
    Guard guard(lock_);
    classroom_.agoraUsers_ = users;
    ClassroomAllAgoraUid::Data& uids = classroom_.agoraUids_;
    uids.teaAgoraUid = users.teacher.agoraUid;
    uids.stuAgoraUid = users.student.agoraUid;
    uids.patAgoraUid = users.parent.agoraUid;
    uids.ccAgoraUid = users.cc.agoraUid;
    uids.crAgoraUid = users.cr.agoraUid;
    uids.techAgoraUid = users.technical.agoraUid;
    // Replaced, not appended: staff of an earlier lesson must not stay
    // trusted in this one.
    uids.tsAgoraUidList = UidsOf(users.tsUserList);
    uids.qcAgoraUidList = UidsOf(users.qcUserList);
}

bool UserManager::GetCourseware(const std::string& courseware_uuid, Courseware& courseware)
{
    courseware = Courseware();
    if (courseware_uuid.empty())
        return false;
    Guard guard(lock_);
    const Courseware* found = FindFirst(coursewares_, [&](const Courseware& item) {
        qDebug() << "item.coursewareUuid" << QString::fromStdString(item.coursewareUuid);
        return item.coursewareUuid == courseware_uuid;
    });
    if (found == nullptr)
        return false;
    courseware = *found;
    return true;
}

bool UserManager::GetCoursewareByUrl(const QString& url, Courseware& courseware)
{
    courseware = Courseware();
    const std::string wanted = url.toStdString();
    Guard guard(lock_);
    const Courseware* found =
        FindFirst(coursewares_, [&](const Courseware& item) { return item.coursewareUrl == wanted; });
    if (found == nullptr)
        return false;
    courseware = *found;
    return true;
}

void UserManager::GetCoursewareList(std::vector<Courseware>& list)
{
    Guard guard(lock_);
    list = coursewares_;
}

void UserManager::SetCoursewareList(const CoursewareListResponse& reply)
{
    if (reply.hasError)
        return;
    Guard guard(lock_);
    coursewares_ = reply.data;
}

void UserManager::SetCoursewareImages(const CoursewareImgListResponse& reply)
{
    if (reply.hasError || reply.data.empty())
        return;
    const std::string& uuid = reply.data.front().coursewareUuid;
    Guard guard(lock_);
    for (Courseware& courseware : coursewares_) {
        if (courseware.coursewareUuid == uuid) {
            courseware.coursewareImages = reply.data;
            return;
        }
    }
    Courseware added;
    added.coursewareUuid = uuid;
    added.coursewareImages = reply.data;
    coursewares_.push_back(std::move(added));
}

void UserManager::ClearCoursewareList(const DeleteCoursewareResponse& reply)
{
    if (reply.hasError)
        return;
    Guard guard(lock_);
    coursewares_.clear();
}

void UserManager::GetCourseList(std::vector<CourseItem>& list)
{
    Guard guard(lock_);
    list = courses_;
}

void UserManager::SetCourseList(const CourseListResponse& reply)
{
    if (reply.hasError)
        return;
    Guard guard(lock_);
    MergeCourses(courses_, course_index_, reply.data.list);
}

void UserManager::SetCourseList(CourseListResponse&& reply)
{
    if (reply.hasError)
        return;
    Guard guard(lock_);
    MergeCourses(courses_, course_index_, std::move(reply.data.list));
}

void UserManager::GetStarCommentList(std::vector<StarTag>& list)
{
    Guard guard(lock_);
    list = star_tags_;
}

void UserManager::SetStarCommentList(const StarCommentResponse& reply)
{
    if (reply.hasError)
        return;
    Guard guard(lock_);
    for (const StarTag& tag : reply.data) {
        auto known = std::find_if(star_tags_.begin(), star_tags_.end(), [&](const StarTag& item) {
            return item.classAppraiseStarUuid == tag.classAppraiseStarUuid;
        });
        if (known != star_tags_.end())
            known->content = tag.content;
        else
            star_tags_.push_back(tag);
    }
}

void UserManager::SetDeviceInfoResponse(const SaveDeviceInfoResponse&) {}

void UserManager::RefreshListAsync(int type)
{
    if (type != kCoursewareListType)
        return;
    try {
        DetachedWorkers::Instance().Start([type] { RefreshList(type); });
    } catch (const std::system_error& error) {
        LOG(WARNING) << "no thread to refresh the list: " << error.what();
    }
}

void UserManager::DownloadCoursewareImages(const std::string& coursewareUuid)
{
    Courseware courseware;
    if (!GetCourseware(coursewareUuid, courseware))
        return;
    for (const CoursewareImage& image : courseware.coursewareImages)
        BackendServer::GetInstance()->ReqCoursewareImg(image.imageUrl, image.coursewareUuid, image.imageMd5,
                                                       image.imageName, false);
}

void UserManager::DownloadCoursewareImagesAsync(const std::string& coursewareUuid)
{
    try {
        DetachedWorkers::Instance().Start([this, coursewareUuid] {
            DownloadCoursewareImages(coursewareUuid);
            ReleaseFinishedTransfers();
        });
    } catch (const std::system_error& error) {
        LOG(WARNING) << "no thread to download courseware pages: " << error.what();
    }
}

bool UserManager::StartTool()
{
    const QString program = DirectoryManagerImpl().GetApplicationDirPath() + "/" + program_names::kRemoteTool;
    if (!QFileInfo(program).isFile())
        return false;
    tool_ = std::make_unique<QProcess>();
    tool_->start(program, QStringList(), QIODevice::ReadWrite);
    return true;
}

void UserManager::Lock()
{
    lock_.lock();
}

void UserManager::Unlock()
{
    lock_.unlock();
}

void UserManager::StartHeartBeat()
{
    emit SigStartHeartBeat();
}

void UserManager::SetHeartbeatServer(std::unique_ptr<ServerConfigurator> server)
{
    if (server)
        heartbeat_server_ = std::move(server);
}

void UserManager::SetHeartbeatTimings(const HeartbeatTimings& timings)
{
    heartbeat_timings_ = timings;
}

void UserManager::OnHeartBeatRet(uint retval)
{
    emit SigHeartBeatState(retval);
}

void UserManager::StopHeartBeat()
{
    // Not deleted here: its reply may be what is on the call stack.
    if (heartbeat_)
        heartbeat_->Stop();
}

void UserManager::OnStartHeartBeat()
{
    // Mark and token are read under the lock one at a time; the lock is not
    // held while the channel is set up.
    ClientHeartbeatRequest request;
    request.type = ClientProxyEventHandler::kTypeBeat;
    request.userMark = (GetUserMark() + GetRoleName(GetRole())).toStdString();
    request.token = GetToken();
    std::unique_ptr<ClientNetworkConfigurator> configurator(heartbeat_server_->CreateNetworkConfigurator());

    // A handler may be on the call stack (a reply's box runs an event
    // loop), so an earlier channel goes from the event loop; until then it
    // neither beats nor reconnects beside the new one.
    if (heartbeat_) {
        heartbeat_->Stop();
        heartbeat_->deleteLater();
    }
    heartbeat_ = new ClientProxyEventHandler(request, heartbeat_timings_);
    auto* proxy = new ClientProxy(heartbeat_);
    heartbeat_->SetClientProxy(proxy);
    proxy->SetNetworkConfigurator(*configurator);
    heartbeat_->Connect();
}

void RefreshList(int type)
{
    if (type == kCoursewareListType)
        BackendServer::GetInstance()->ReqCoursewareList(false);
}

}  // namespace velqo

// The meta-object code here, not in the library's shared one: a program that
// uses this class then links only what the class uses.
#include "moc_user_manager.cpp"
