/*
 * Keeps the roster as a plain vector in the order of adding and searches it from the front for
 * each uid. Uid 0 stands for no member: it is never stored, and the changing methods return it
 * when they found nothing to change. The two kinds of walk, over all records and over one role,
 * share a single cursor, so one walk must end before another begins. AddLessonMembers fills the
 * list from the backend's answer and relies on AddUser to drop empty and repeated entries.
 */
#include "mirolan/classroom/wire/classroom_user_list.h"

#include "libbedrock/api/member_records.h"

#include <algorithm>
#include <utility>

namespace velqo {

uint32_t ClassroomUserList::AddUser(const std::string& name, uint32_t uid, int role, int onlineState,
                                    int speakerState, bool inAvChannel)
{
    if (uid == 0)
        return 0;
    // A repeated uid leaves the stored record as it was, and the other arguments are ignored. The
    // return value is the same as for a new record, so the caller cannot tell the two apart.
    if (Find(uid) != nullptr)
        return uid;
    ClassroomUser user;
    user.name = name;
    user.uid = uid;
    user.role = role;
    user.onlineState = onlineState;
    user.speakerState = speakerState;
    user.inAvChannel = inAvChannel;
    users_.push_back(std::move(user));
    return uid;
}

uint32_t ClassroomUserList::RemoveUser(uint32_t uid)
{
    const auto found = std::find_if(users_.begin(), users_.end(),
                                    [uid](const ClassroomUser& user) { return user.uid == uid; });
    if (uid == 0 || found == users_.end())
        return 0;
    // Later records move down one place, so pointers handed out before no longer hold and a walk
    // under way has to be started again.
    users_.erase(found);
    return uid;
}

bool ClassroomUserList::FindUser(uint32_t uid, ClassroomUser& out) const
{
    const ClassroomUser* user = Find(uid);
    if (user == nullptr)
        return false;
    out = *user;
    return true;
}

int ClassroomUserList::GetOnlineState(uint32_t uid) const
{
    const ClassroomUser* user = Find(uid);
    // A uid that is not listed gets the same answer as a listed member not seen yet.
    return user == nullptr ? kOnlineNotSeen : user->onlineState;
}

uint32_t ClassroomUserList::SetOnlineState(uint32_t uid, int state)
{
    ClassroomUser* user = Find(uid);
    if (user == nullptr)
        return 0;
    user->onlineState = state;
    return uid;
}

// Changes this one record only. The former speaker keeps kSpeakerCurrent until the caller sets it
// to something else, and FindSpeaker would go on finding it if it comes earlier in the list.
uint32_t ClassroomUserList::SetSpeakerState(uint32_t uid, int state)
{
    ClassroomUser* user = Find(uid);
    if (user == nullptr)
        return 0;
    user->speakerState = state;
    return uid;
}

uint32_t ClassroomUserList::SetInAvChannel(uint32_t uid, bool flag)
{
    ClassroomUser* user = Find(uid);
    if (user == nullptr)
        return 0;
    user->inAvChannel = flag;
    return uid;
}

bool ClassroomUserList::IsInAvChannel(uint32_t uid) const
{
    const ClassroomUser* user = Find(uid);
    return user != nullptr && user->inAvChannel;
}

int ClassroomUserList::CountOnline() const
{
    return static_cast<int>(std::count_if(
        users_.begin(), users_.end(), [](const ClassroomUser& user) { return user.onlineState == kOnline; }));
}

int ClassroomUserList::CountOnlineByRole(int role) const
{
    return static_cast<int>(std::count_if(users_.begin(), users_.end(), [role](const ClassroomUser& user) {
        return user.role == role && user.onlineState == kOnline;
    }));
}

int ClassroomUserList::CountByRole(int role) const
{
    return static_cast<int>(std::count_if(users_.begin(), users_.end(),
                                          [role](const ClassroomUser& user) { return user.role == role; }));
}

int ClassroomUserList::Size() const
{
    return static_cast<int>(users_.size());
}

// The first current speaker in list order wins; out is left alone when there is none.
bool ClassroomUserList::FindSpeaker(ClassroomUser& out) const
{
    for (const ClassroomUser& user : users_) {
        if (user.speakerState == kSpeakerCurrent) {
            out = user;
            return true;
        }
    }
    return false;
}

uint32_t ClassroomUserList::GetSpeakerUid() const
{
    ClassroomUser speaker;
    return FindSpeaker(speaker) ? speaker.uid : 0;
}

// Rewinds and shows the first record without stepping past it, so the following Next returns that
// record again. With records A and B, First gives A, then Next gives A, B and null; a loop should
// handle only what Next returns.
ClassroomUser* ClassroomUserList::First()
{
    cursor_ = 0;
    return At(0);
}

ClassroomUser* ClassroomUserList::Next()
{
    ClassroomUser* user = At(cursor_);
    if (user != nullptr)
        ++cursor_;
    return user;
}

// Puts the cursor on the first match, or at Size() when there is none, which At answers with null.
ClassroomUser* ClassroomUserList::FindFirstByRole(int role)
{
    cursor_ = NextIndexOfRole(0, role);
    return At(cursor_);
}

// Returns the record under the cursor without checking its role, then moves on to the next match,
// so it must follow FindFirstByRole with the same role. For roles 0, 1, 0 and role 0 the cursor
// goes 0, 2, 3, yielding the first and third records and then null.
ClassroomUser* ClassroomUserList::FindNextByRole(int role)
{
    ClassroomUser* user = At(cursor_);
    if (user != nullptr)
        cursor_ = NextIndexOfRole(cursor_ + 1, role);
    return user;
}

ClassroomUser* ClassroomUserList::Find(uint32_t uid)
{
    // Casting const away is sound here because this overload runs only on a list that is not
    // const.
    return const_cast<ClassroomUser*>(static_cast<const ClassroomUserList*>(this)->Find(uid));
}

const ClassroomUser* ClassroomUserList::Find(uint32_t uid) const
{
    if (uid == 0)
        return nullptr;
    for (const ClassroomUser& user : users_) {
        if (user.uid == uid)
            return &user;
    }
    return nullptr;
}

ClassroomUser* ClassroomUserList::At(int index)
{
    if (index < 0 || index >= Size())
        return nullptr;
    return &users_[static_cast<size_t>(index)];
}

int ClassroomUserList::NextIndexOfRole(int from, int role) const
{
    int index = std::max(from, 0);
    while (index < Size() && users_[static_cast<size_t>(index)].role != role)
        ++index;
    return index;
}

void AddLessonMembers(const ClassroomAllAgoraUser& members, ClassroomUserList* list)
{
    const auto add = [list](const ClassroomAllAgoraUser::AgoraUser& member, int role) {
        list->AddUser(member.name, member.agoraUid, role, kOnlineNotSeen, kSpeakerNone, false);
    };
    // The order decides which role a uid listed twice keeps.
    const std::pair<const ClassroomAllAgoraUser::AgoraUser*, int> singles[] = {
        {&members.teacher, kRoleTeacher},  {&members.student, kRoleStudent},
        {&members.cc, kRoleCourseAdviser}, {&members.cr, kRoleHeadTeacher},
        {&members.parent, kRoleParent},    {&members.technical, kRoleTechnicalSupport},
    };
    // An entry with uid 0 adds nothing, as AddUser turns it away.
    for (const auto& [member, role] : singles)
        add(*member, role);
    // These come after the single members, so a uid that is also the parent's stays kRoleParent
    // and is not counted as a class monitor.
    for (const ClassroomAllAgoraUser::AgoraUser& member : members.qcUserList)
        add(member, kRoleClassMonitor);
    for (const ClassroomAllAgoraUser::AgoraUser& member : members.tsUserList)
        add(member, kRoleClassMonitor);
}

}  // namespace velqo
