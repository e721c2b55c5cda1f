// The lesson's roster: one record per expected participant, keyed by the
// real-time uid, in the order the backend listed them. Records are never
// dropped during a lesson; leaving only changes their states.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

class ClassroomAllAgoraUser;

// Role numbers of the roster; kRoleUnknown answers a uid that is not on it.
constexpr int kRoleTeacher = 0;
constexpr int kRoleStudent = 1;
constexpr int kRoleClassMonitor = 2;
constexpr int kRoleCourseAdviser = 3;
constexpr int kRoleHeadTeacher = 4;
constexpr int kRoleTechnicalSupport = 5;
constexpr int kRoleParent = 6;
constexpr int kRoleUnknown = 7;

// Signalling presence.
constexpr int kOnlineNotSeen = 0;
constexpr int kOnline = 1;
constexpr int kOffline = 2;

// Speaker state.
constexpr int kSpeakerNone = 0;
constexpr int kSpeakerCurrent = 1;
constexpr int kSpeakerNot = 2;

struct ClassroomUser {
    std::string name;  // UTF-8, as the backend sent it
    uint32_t uid = 0;
    int32_t role = 0;
    int32_t onlineState = kOnlineNotSeen;
    int32_t speakerState = kSpeakerNone;
    bool inAvChannel = false;
};

class ClassroomUserList {
public:
    // 0 (nothing added) for uid 0; uid, unchanged, when the uid is listed
    // already; otherwise appends the record and returns uid.
    uint32_t AddUser(const std::string& name, uint32_t uid, int role, int onlineState, int speakerState,
                     bool inAvChannel);
    // Removes the first record of uid keeping the order; uid, or 0.
    uint32_t RemoveUser(uint32_t uid);

    bool FindUser(uint32_t uid, ClassroomUser& out) const;
    int GetOnlineState(uint32_t uid) const;
    // Each changes the first record of uid and returns uid; 0 when absent
    // (or for uid 0).
    uint32_t SetOnlineState(uint32_t uid, int state);
    uint32_t SetSpeakerState(uint32_t uid, int state);
    uint32_t SetInAvChannel(uint32_t uid, bool flag);
    bool IsInAvChannel(uint32_t uid) const;

    int CountOnline() const;
    int CountOnlineByRole(int role) const;
    int CountByRole(int role) const;
    int Size() const;

    bool FindSpeaker(ClassroomUser& out) const;
    uint32_t GetSpeakerUid() const;

    // First() then Next() until null yields every record once, the first
    // included. The pointers are valid until the list changes.
    ClassroomUser* First();
    ClassroomUser* Next();
    // FindFirstByRole() then FindNextByRole() until null yields every record
    // of the role once, the first included.
    ClassroomUser* FindFirstByRole(int role);
    ClassroomUser* FindNextByRole(int role);

private:
    ClassroomUser* Find(uint32_t uid);
    const ClassroomUser* Find(uint32_t uid) const;
    ClassroomUser* At(int index);
    int NextIndexOfRole(int from, int role) const;

    std::vector<ClassroomUser> users_;
    int cursor_ = 0;
};

// Adds the lesson's members as the backend lists them, each with its roster
// role, not seen online yet; a uid listed twice keeps its first role.
void AddLessonMembers(const ClassroomAllAgoraUser& members, ClassroomUserList* list);

}  // namespace velqo
