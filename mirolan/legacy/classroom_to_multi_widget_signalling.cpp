// The multi-member window's side of signalling: set-up, the notifications
// it acts on, the member map and leaving.
#include "mirolan/legacy/classroom_to_multi_widget.h"

#include "mirolan/classroom/wire/classroom_user_list.h"

#include "platform/rtcbridge/agora_manager.h"
#include "platform/rtcbridge/agora_object.h"
#include "platform/rtcbridge/media_manager.h"
#include "platform/rtcbridge/signaling_manager.h"

#include <QFrame>
#include <QMetaObject>

#include <cstring>

namespace velqo {

namespace {

// A text of the SDK up to its terminating zero, never past its byte count.
std::string TextUpToZero(const char* text, size_t size)
{
    if (!text)
        return std::string();
    // Stops at the first zero or after size bytes, whichever comes first: "ab\0cd" with size 5
    // gives "ab", and five bytes without a zero are all kept.
    return std::string(text, strnlen(text, size));
}

}  // namespace

void ClassroomToMultiWidget::SetUpSignalling()
{
    agora_ = std::make_unique<rtcbridge::AgoraManager>(this, settings_);
    // Without a signalling manager signalling_api_ is not set here, and SendPeerText returns false
    // while it is null.
    if (rtcbridge::SignalingManager* signalling = agora_->GetSignalingManager()) {
        signalling->set_channel(classroom_info_.signallingChannelId_);
        signalling->uid = user_info_.agoraUid_;
        // The user name is the same number as uid in decimal digits, so id 1234 logs in as "1234".
        signalling->set_username(std::to_string(user_info_.agoraUid_));
        signalling->set_token(classroom_info_.signalingKey_);
        signalling_api_ = signalling->GetRtcbridge();
    }
    if (rtcbridge::MediaManager* media = agora_->GetMediaManager()) {
        media->set_channel_name(classroom_info_.commChannelId_);
        media->set_channel_key(classroom_info_.channelKey_);
    }
}

void ClassroomToMultiWidget::InitMediaWindow()
{
    // winId() makes Qt create the native window when there is none yet, so the frame has a handle
    // before media is set up.
    if (!agora_ || video_frame0_->winId() == 0)
        return;
    rtcbridge::MediaManager* media = agora_->GetMediaManager();
    if (!media)
        return;
    media->SetMsgHandlerWnd(this);
    // Ties the course teacher's id to the second frame; the early returns above leave this entry
    // unset.
    video_frames_[classroom_info_.course_.channelTeacherId] = video_frame1_;
}

void ClassroomToMultiWidget::onLoginSuccess(uint32_t uid, int fd)
{
    SignalingCallbackImpl::onLoginSuccess(uid, fd);
    // The work is queued to the window's thread rather than done inside the callback. With this as
    // the context object, Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, uid] { LoggedIn(uid); }, Qt::QueuedConnection);
}

void ClassroomToMultiWidget::onChannelJoined(const char* channel, size_t channel_size)
{
    SignalingCallbackImpl::onChannelJoined(channel, channel_size);
}

void ClassroomToMultiWidget::onChannelUserJoined(const char* account, size_t account_size, uint32_t uid)
{
    // The account is copied before queuing, because the lambda runs after this callback has
    // returned and must not rely on the SDK's pointer.
    const std::string member = TextUpToZero(account, account_size);
    QMetaObject::invokeMethod(
        this, [this, member, uid] { members_.Join(member, uid); }, Qt::QueuedConnection);
}

void ClassroomToMultiWidget::onChannelUserLeaved(const char* account, size_t account_size, uint32_t)
{
    const std::string member = TextUpToZero(account, account_size);
    QMetaObject::invokeMethod(
        this, [this, member] { members_.Leave(member); }, Qt::QueuedConnection);
}

void ClassroomToMultiWidget::onChannelUserList(int count, char** accounts, uint32_t* uids)
{
    SignalingCallbackImpl::onChannelUserList(count, accounts, uids);
    std::vector<MultiMemberMap::Entry> users;
    // A null array gives an empty list. A null account is skipped alone, and the others keep the
    // id at their own index.
    for (int i = 0; i < count && accounts && uids; ++i)
        if (accounts[i])
            users.emplace_back(accounts[i], uids[i]);
    QMetaObject::invokeMethod(
        this, [this, users] { ChannelUserList(users); }, Qt::QueuedConnection);
}

void ClassroomToMultiWidget::onMessageInstantReceive(const char* account, size_t account_size, uint32_t,
                                                     const char* message, size_t message_size)
{
    const std::string sender = TextUpToZero(account, account_size);
    // Unlike the account, the message keeps its full byte count, so zero bytes inside it survive.
    const std::string text = message ? std::string(message, message_size) : std::string();
    QMetaObject::invokeMethod(
        this, [this, sender, text] { PeerMessage(sender, text); }, Qt::QueuedConnection);
}

void ClassroomToMultiWidget::onMessageChannelReceive(const char* channel, size_t channel_size, const char*,
                                                     size_t, uint32_t uid, const char* message,
                                                     size_t message_size)
{
    const std::string name = TextUpToZero(channel, channel_size);
    const std::string text = message ? std::string(message, message_size) : std::string();
    QMetaObject::invokeMethod(
        this, [this, name, uid, text] { ChannelMessage(name, uid, text); }, Qt::QueuedConnection);
}

void ClassroomToMultiWidget::LoggedIn(uint32_t uid)
{
    // Set before anything is sent: ChannelMessage compares senders with this id to drop the
    // window's own messages, and ChannelUserList passes it on with the list.
    own_signalling_id_ = uid;
    SendBoardSize();
}

void ClassroomToMultiWidget::ChannelUserList(const std::vector<MultiMemberMap::Entry>& users)
{
    members_.AddUserList(users, own_signalling_id_);
}

void ClassroomToMultiWidget::ChannelMessage(const std::string& channel, uint32_t uid, const std::string& text)
{
    if (uid == own_signalling_id_ || channel != classroom_info_.signallingChannelId_)
        return;
    ParseChannelMessage(text.data(), text.size(), uid);
}

// The first match wins: the roster's role, then the course's teacher, then the member map, whose
// entries count as students. The zero check keeps an unset id from matching a course whose teacher
// id is also 0.
int ClassroomToMultiWidget::SenderRole(uint32_t uid) const
{
    ClassroomUser user;
    if (roster_->FindUser(uid, user))
        return user.role;
    if (uid != 0 && uid == classroom_info_.course_.channelTeacherId)
        return kRoleTeacher;
    for (const auto& [account, id] : members_.Entries())
        if (id == uid)
            return kRoleStudent;
    return kRoleUnknown;
}

// May run twice for one course: OnFinishCourse leaves right after its request, and the backend's
// answer then leads here again. LeaveChannels does its work only the first time.
void ClassroomToMultiWidget::LeaveClassroom()
{
    LeaveChannels();
    CloseTextBox();
    close();
}

void ClassroomToMultiWidget::LeaveChannels()
{
    if (left_)
        return;
    // Set before the logout, so a nested call returns at once. OnFinishCourseResponse also reads
    // it and does not notify the others once the channels are left.
    left_ = true;
    if (rtcbridge::SignalingManager* signalling = GetSignalingManager())
        signalling->Logout();
    // agora_ is null until SetUpSignalling has run, so leaving earlier skips this step.
    if (rtcbridge::CAgoraObject* agora = agora_ ? agora_->GetAgoraObject() : nullptr)
        agora->LeaveChannel();
}

}  // namespace velqo
