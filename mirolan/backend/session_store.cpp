#include "mirolan/backend/session_store.h"

#include <glog/logging.h>

#include <atomic>

namespace velqo {

namespace {

// Stands in while no session store is installed: a reply arriving then is
// dropped with a warning instead of being written through a null pointer.
class AbsentSessionStore : public SessionStore {
public:
    int GetRole() override { return -1; }
    std::string GetToken() override { return {}; }
    uint32_t GetAgoraUid() override { return 0; }
    bool GetClassRoomModuleInfo(ClassRoomModuleInfo& info) override
    {
        // Clears whatever the caller's record held. The result is still true, so it does not tell
        // a caller that no store is installed.
        info = ClassRoomModuleInfo();
        return true;
    }
    void SetUserInfo(const LoginResponse&) override { Dropped(); }
    void SetClassRoomModuleInfo(const EnterCourseRoomResponse&) override { Dropped(); }
    void SetCourseInfo(const std::string&) override { Dropped(); }
    void SetCourseUuid(const std::string&) override { Dropped(); }
    void SetClassRoomFlag(int) override { Dropped(); }
    void SetAllAgoraUid(const ClassroomAllAgoraUid::Data&) override { Dropped(); }
    void SetAllAgoraUserInfo(const ClassroomAllAgoraUser&) override { Dropped(); }
    void SetCoursewareList(const CoursewareListResponse&) override { Dropped(); }
    void SetCoursewareImages(const CoursewareImgListResponse&) override { Dropped(); }
    void ClearCoursewareList(const DeleteCoursewareResponse&) override { Dropped(); }
    void SetStarCommentList(const StarCommentResponse&) override { Dropped(); }
    void SetDeviceInfoResponse(const SaveDeviceInfoResponse&) override {}

private:
    static void Dropped() { LOG(WARNING) << "no session store: session data dropped"; }
};

std::atomic<SessionStore*> g_installed{nullptr};

}  // namespace

SessionStore::~SessionStore() = default;

SessionStore* SessionStore::Instance()
{
    static AbsentSessionStore absent;
    // Loaded once, so the pointer tested is the pointer returned even if Install(nullptr) runs in
    // between.
    SessionStore* store = g_installed.load();
    return store != nullptr ? store : &absent;
}

void SessionStore::Install(SessionStore* store)
{
    g_installed.store(store);
}

}  // namespace velqo
