/*
 * Holds the state of the running lesson: session information, the user roster, board sizes and the
 * time counters. User methods mostly forward to the ClassroomUserList, adding rules of their own
 * such as a single current speaker and a fallback role for unknown uids. Time is read through
 * NowMs, so a clock given to SetClock replaces the system time there.
 */
#include "mirolan/classroom/protocol/classroom_model.h"

#include "libbedrock/time_stamps.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace velqo {

ClassroomModel::ClassroomModel() : users_(std::make_unique<ClassroomUserList>()) {}

ClassroomModel::~ClassroomModel() = default;

void ClassroomModel::SetClassroomInfo(const ClassRoomModuleInfo& info)
{
    classroom_info_ = info;
    AddLessonMembers(classroom_info_.agoraUsers_, users_.get());
}

void ClassroomModel::AddUser(uint32_t uid, const std::string& name, int role)
{
    // A new user starts as not seen and without a speaker state; SetUserOnline and SetSpeaker
    // change these later.
    users_->AddUser(name, uid, role, kOnlineNotSeen, kSpeakerNone, false);
}

bool ClassroomModel::FindUser(uint32_t uid, ClassroomUser& out) const
{
    return users_->FindUser(uid, out);
}

int ClassroomModel::GetUserRole(uint32_t uid) const
{
    ClassroomUser user;
    return FindUser(uid, user) ? user.role : kRoleUnknown;
}

void ClassroomModel::SetUserOnline(uint32_t uid, bool online)
{
    users_->SetOnlineState(uid, online ? kOnline : kOffline);
}

bool ClassroomModel::IsOnline(uint32_t uid) const
{
    // A user not yet seen counts as not online, just like one who is offline.
    return users_->GetOnlineState(uid) == kOnline;
}

int ClassroomModel::CountOnline() const
{
    return users_->CountOnline();
}

void ClassroomModel::SetSpeaker(uint32_t uid, bool speaker)
{
    ClassroomUser user;
    // An unknown uid returns here, before the current speaker could be demoted in favour of
    // nobody.
    if (!FindUser(uid, user))
        return;
    if (!speaker) {
        users_->SetSpeakerState(uid, kSpeakerNot);
        return;
    }
    // The old speaker steps down before the new one is set. With 7 speaking, SetSpeaker(9, true)
    // marks 7 as kSpeakerNot and then 9 as kSpeakerCurrent. A uid of 0 means that nobody speaks.
    const uint32_t previous = users_->GetSpeakerUid();
    if (previous != 0 && previous != uid)
        users_->SetSpeakerState(previous, kSpeakerNot);
    users_->SetSpeakerState(uid, kSpeakerCurrent);
}

uint32_t ClassroomModel::GetSpeakerUid() const
{
    return users_->GetSpeakerUid();
}

QString ClassroomModel::GetSpeakerName() const
{
    ClassroomUser speaker;
    return users_->FindSpeaker(speaker) ? QString::fromStdString(speaker.name) : QString();
}

void ClassroomModel::SetInAvChannel(uint32_t uid, bool in)
{
    users_->SetInAvChannel(uid, in);
}

bool ClassroomModel::IsInAvChannel(uint32_t uid) const
{
    return users_->IsInAvChannel(uid);
}

bool ClassroomModel::FindTeacher(ClassroomUser& out) const
{
    // The search returns a pointer, here into a local copy, so changes to users_ do not affect it.
    // The user must be copied to out before the copy goes away.
    ClassroomUserList copy = *users_;
    const ClassroomUser* teacher = copy.FindFirstByRole(kRoleTeacher);
    if (teacher == nullptr)
        return false;
    out = *teacher;
    return true;
}

bool ClassroomModel::CopyUserList(ClassroomUserList& out) const
{
    if (!users_)
        return false;
    out = *users_;
    return true;
}

void ClassroomModel::SetUserStateByAccount(const std::string& /*account*/, bool /*flag*/) {}

QString ClassroomModel::GetCourseUuid() const
{
    return QString::fromStdString(classroom_info_.course_.courseUuid);
}

int64_t ClassroomModel::GetElapsedMs() const
{
    return NowMs() - start_ms_;
}

void ClassroomModel::SetClock(MsClock clock)
{
    clock_ = std::move(clock);
}

int64_t ClassroomModel::NowMs() const
{
    if (clock_)
        return clock_();
    return static_cast<int64_t>(getCurrentMillisecondTime());
}

void ClassroomModel::SetBoardSize(int width, int height)
{
    board_width_ = width;
    board_height_ = height;
}

void ClassroomModel::SetPeerBoardSize(int width, int height)
{
    peer_board_width_ = width;
    peer_board_height_ = height;
}

int ClassroomModel::AddLessonSeconds(int seconds)
{
    // Extensions share one total limit: with 30 seconds left of it, a request for 100 adds 30, and
    // a negative request adds 0.
    const int added = std::clamp(seconds, 0, kMaxExtensionSeconds - extended_seconds_);
    // Counters set from a server text stay far below the limit; checked all
    // the same, so that no sum wraps.
    if (added == 0 || lesson_seconds_ > INT32_MAX - added || remaining_seconds_ > INT32_MAX - added)
        return 0;
    // All three counters move together, after the checks, so a refused extension changes none of
    // them. The result is what was added, which may be less than requested.
    extended_seconds_ += added;
    lesson_seconds_ += added;
    remaining_seconds_ += added;
    return added;
}

}  // namespace velqo
