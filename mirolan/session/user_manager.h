#pragma once

// The process-wide store of the session: the role the client runs as, the
// logged-in user, the classroom being entered (channels, keys, course,
// members' real-time ids), the teacher's coursewares with their page images
// and the rating tags. Reply callbacks write it on request threads; windows
// and presenters read it from any thread. Getters return copies.

#include "mirolan/backend/session_store.h"
#include "mirolan/session/client_proxy_event_handler.h"

#include "libbedrock/api/course_list_records.h"
#include "libbedrock/api/session_records.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class QProcess;

namespace velqo {

class ServerConfigurator;

class UserManager : public QObject, public SessionStore {
    Q_OBJECT
public:
    using CourseItem = CourseListResponse::Data::ListItem;
    using StarTag = StarCommentResponse::ListItem;

    // Made on the first call; installs itself as the facade's session store.
    static UserManager* GetInstance();
    ~UserManager() override;

    // The role index; read and written without the lock.
    int GetRole() override;
    void SetRole(int role);
    // "teacher", "student", "monitor", "cc", "cr", "ta"; empty otherwise.
    static QString GetRoleName(int role);
    // Phone for teachers and students, login name for roles 2 to 4, else
    // empty.
    QString GetUserMark();

    std::string GetToken() override;
    uint32_t GetAgoraUid() override;
    bool GetUserInfo(UserInfo& user);
    void SetUserInfo(const LoginResponse& reply) override;

    bool GetClassRoomModuleInfo(ClassRoomModuleInfo& info) override;
    void SetClassRoomModuleInfo(const EnterCourseRoomResponse& reply) override;
    // One course item as JSON; text that is no course item changes nothing.
    void SetCourseInfo(const std::string& course_json) override;
    void SetCourseUuid(const std::string& course_uuid) override;
    void SetClassRoomFlag(int flag) override;
    void SetAllAgoraUid(const ClassroomAllAgoraUid::Data& uids) override;
    // Whether a course takes the student's, teacher's and parent's uids of
    // the uid reply: a one-to-one course ("1T1" exactly) with one student.
    static bool TakesRoleUids(const Course& course);
    void SetAllAgoraUserInfo(const ClassroomAllAgoraUser& users) override;

    bool GetCourseware(const std::string& courseware_uuid, Courseware& courseware);
    bool GetCoursewareByUrl(const QString& url, Courseware& courseware);
    void GetCoursewareList(std::vector<Courseware>& list);
    void SetCoursewareList(const CoursewareListResponse& reply) override;
    void SetCoursewareImages(const CoursewareImgListResponse& reply) override;
    void ClearCoursewareList(const DeleteCoursewareResponse& reply) override;

    void GetCourseList(std::vector<CourseItem>& list);
    // Merges by courseUuid: a known course is updated, others appended.
    void SetCourseList(const CourseListResponse& reply);
    // The same, taking the courses over instead of copying them.
    void SetCourseList(CourseListResponse&& reply);

    void GetStarCommentList(std::vector<StarTag>& list);
    void SetStarCommentList(const StarCommentResponse& reply) override;
    void SetDeviceInfoResponse(const SaveDeviceInfoResponse& reply) override;

    // Type 1 refreshes the courseware list on a worker thread; other types
    // do nothing.
    void RefreshListAsync(int type);

    // Every page image of a courseware of the store, one after the other on
    // the calling thread; nothing for a courseware the store does not hold.
    void DownloadCoursewareImages(const std::string& coursewareUuid);
    // The same on a worker thread.
    void DownloadCoursewareImagesAsync(const std::string& coursewareUuid);

    // Starts the remote-control program of the program folder; false when
    // it is not there.
    bool StartTool();

    void Lock();
    void Unlock();

    // Asks for the heartbeat channel of the logged-in user; it starts on
    // the user-interface thread (OnStartHeartBeat).
    void StartHeartBeat();
    // Ends the heartbeat at once (the session was taken over): no beat and
    // no reply after it.
    void StopHeartBeat();

    // Where and how fast the heartbeat goes: the configured heartbeat host
    // on port 30000 and the product's timings unless tests say otherwise.
    // Applies to channels started afterwards.
    void SetHeartbeatServer(std::unique_ptr<ServerConfigurator> server);
    void SetHeartbeatTimings(const HeartbeatTimings& timings);
    // The running channel's handler (none before the first start).
    ClientProxyEventHandler* GetHeartbeatHandler() const { return heartbeat_; }

signals:
    void SigStartHeartBeat();
    void SigHeartBeatState(uint retval);

public slots:
    void OnHeartBeatRet(uint retval);
    // Opens the channel for the user's mark and token; a channel of an
    // earlier login is closed.
    void OnStartHeartBeat();

private:
    UserManager();

    mutable std::mutex lock_;
    std::atomic<int> role_;
    std::atomic<uint32_t> agora_uid_{0};
    UserInfo user_;
    std::vector<StarTag> star_tags_;
    std::vector<CourseItem> courses_;
    std::unordered_map<std::string, std::size_t> course_index_;  // courseUuid to its place in courses_
    std::vector<Courseware> coursewares_;
    ClassRoomModuleInfo classroom_;
    std::unique_ptr<QProcess> tool_;
    // Touched on the user-interface thread only.
    ClientProxyEventHandler* heartbeat_ = nullptr;
    std::unique_ptr<ServerConfigurator> heartbeat_server_;
    HeartbeatTimings heartbeat_timings_;
};

// The blocking twin of UserManager::RefreshListAsync.
void RefreshList(int type);

}  // namespace velqo
