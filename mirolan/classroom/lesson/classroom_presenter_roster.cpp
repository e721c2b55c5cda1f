// The roster, the speaker and the audio/video tiles of the lesson.
#include "libuiparts/message_functions.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "mediacall/av_call_engine.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/classroom/lesson/classroom_widget.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/session/user_manager.h"

#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <set>

#include <glog/logging.h>

namespace velqo {
namespace {

// The uid an account text names, or false.
bool ParseAccount(const QString& account, uint& uid)
{
    bool ok = false;
    uid = account.toUInt(&ok, 10);
    return ok;
}

void Toast(const QString& text)
{
    transientInformation(nullptr, text, QString(), 2);
}

// Keeps uid among the members or takes it out.
void MarkMember(std::set<uint>& members, uint uid, bool in)
{
    if (in)
        members.insert(uid);
    else
        members.erase(uid);
}

}  // namespace

void ClassroomPresenter::SetSpeaker(bool on)
{
    ClassroomUserList users;
    if (!model_->CopyUserList(users) || users.Size() == 0)
        return;
    if (on)
        if (const uint current = model_->GetSpeakerUid())
            model_->SetSpeaker(current, false);
    model_->SetSpeaker(OwnUid(), on);
}

void ClassroomPresenter::OnMembersChanged() {}

void ClassroomPresenter::RefreshMembers()
{
    // Outside the lesson's channel (the first device test closes before the
    // login) nobody shows online yet, and a teacher or staff member would
    // take the floor from the speaker: the channel's user list refreshes
    // the members once it comes.
    if (!model_->IsOnline(OwnUid()))
        return;
    OnMembersChanged();
}

void ClassroomPresenter::OnRecordUserJoin() {}

void ClassroomPresenter::OnChannelUserList(int, QVariant accounts, QVariant)
{
    LOG(INFO) << "[mediacall:callback] OnChannelUserList => uids:";
    members_unknown_ = false;
    for (const QString& account : accounts.toStringList()) {
        LOG(INFO) << "[mediacall:callback] uid:" << account.toStdString();
        model_->SetUserStateByAccount(account.toStdString(), true);
        uint uid = 0;
        if (ParseAccount(account, uid)) {
            held_leaves_.erase(uid);
            model_->SetUserOnline(uid, true);
            // Back after a loss of our own: the call may have kept the
            // member all along, and then no first frame comes again.
            if (IsVideoArriving(uid))
                view_->SetUserCameraMuted(uid, false);
        }
    }
    OnMembersChanged();
    // Back in a channel where others are: what failed to go goes now.
    const QStringList members = accounts.toStringList();
    const QString own = QString::number(OwnUid());
    if (std::any_of(members.begin(), members.end(),
                    [&own](const QString& member) { return member != own; })) {
        ResendFailedStrokes();
        ResendFailedTexts(false);
    }
}

void ClassroomPresenter::OnUserJoin(QString account, uint)
{
    LOG(INFO) << "[mediacall:callback] OnUserJoin => uid:" << account.toStdString();
    model_->SetUserStateByAccount(account.toStdString(), true);
    uint uid = 0;
    if (ParseAccount(account, uid)) {
        held_leaves_.erase(uid);
        model_->SetUserOnline(uid, true);
        if (IsVideoArriving(uid))
            view_->SetUserCameraMuted(uid, false);
        bool ok = false;
        const uint record = QString::fromStdString(GetClassroomInfo().recordId_).toUInt(&ok, 10);
        if (ok && record == uid)
            OnRecordUserJoin();
        ClassroomUser found;
        if (model_->FindUser(uid, found))
            OnMembersChanged();
    } else {
        LOG(WARNING) << "classroom: a member joined with an account that is no uid";
    }
    // The newcomer learns the board and the speaker from the one speaking;
    // while nobody speaks, those who stayed keep the board and a member
    // coming back (the teacher too) gets it from them. The others' strokes
    // stay on the board: they are part of its pages.
    const uint speaker = model_->GetSpeakerUid();
    if (speaker != 0 && speaker == OwnUid()) {
        notifier_->SendCurrentSpeaker(speaker);
        WelcomeBack(uid);
        notifier_->SendCurrentSpeaker(OwnUid());
    } else {
        WelcomeBack(uid);
    }
}

void ClassroomPresenter::OnUserLeave(QString account, uint)
{
    LOG(INFO) << "[mediacall:callback] OnUserLeave => uid:" << account.toStdString();
    uint uid = 0;
    if (!ParseAccount(account, uid)) {
        model_->SetUserStateByAccount(account.toStdString(), false);
        LOG(WARNING) << "classroom: a member left with an account that is no uid";
        return;
    }
    // The broker lost the member, but the call still has it (its media
    // comes): it is still in the lesson, and goes once the call says so.
    if (uid != OwnUid() && call_members_.count(uid) != 0) {
        LOG(INFO) << "classroom: " << uid << " lost by signalling, still in the call: held";
        held_leaves_[uid] = account;
        return;
    }
    held_leaves_.erase(uid);
    model_->SetUserStateByAccount(account.toStdString(), false);
    if (uid != 0 && uid == model_->GetSpeakerUid())
        Toast(QStringLiteral("主讲离开教室"));
    model_->SetUserOnline(uid, false);
    model_->SetSpeaker(uid, false);
    model_->SetInAvChannel(uid, false);
    view_->SetUserOnlineState(uid, 2);
    // Gone from the lesson: no last frame, no switches shown on. What the
    // call said of its media stands until the call says otherwise: a
    // member back from a sleep may never have left the call, and then no
    // first frame comes again to show its pictures.
    view_->SetUserCameraMuted(uid, true);
    view_->SetUserMicphoneMuted(uid, true);
    ClassroomUser found;
    if (model_->FindUser(uid, found))
        OnMembersChanged();
}

void ClassroomPresenter::OnCallMemberJoined(uint uid)
{
    call_members_.insert(uid);
}

void ClassroomPresenter::ReleaseHeldLeave(uint uid)
{
    const auto held = held_leaves_.find(uid);
    if (held == held_leaves_.end())
        return;
    const QString account = held->second;
    held_leaves_.erase(held);
    LOG(INFO) << "classroom: " << uid << " out of the call too: it left";
    OnUserLeave(account, uid);
}

void ClassroomPresenter::ReleaseAllHeldLeaves()
{
    std::map<uint, QString> held;
    held.swap(held_leaves_);
    for (const auto& [uid, account] : held)
        OnUserLeave(account, uid);
}

void ClassroomPresenter::OnUserOffline(uint uid, uint)
{
    // Back in the call, the member reports its switches afresh.
    muted_microphones_.erase(uid);
    muted_cameras_.erase(uid);
    arrived_videos_.erase(uid);
    call_members_.erase(uid);
    view_->SetUserCameraMuted(uid, true);
    view_->SetUserMicphoneMuted(uid, true);
    ReleaseHeldLeave(uid);
}

void ClassroomPresenter::OnRequestSpeakerRetMsg(bool yes, QString)
{
    if (yes) {
        view_->SetBoardOperateEnable(true);
        OnSpeakerChanged(OwnUid());
    } else {
        Toast(QStringLiteral("对方拒绝了您的上麦请求!"));
    }
}

void ClassroomPresenter::OnFirstRemoteVideo(uint uid)
{
    DLOG(INFO) << "get frist remote video : uid = " << uid;
    arrived_videos_.insert(uid);
    view_->SetUserCameraMuted(uid, false);
}

void ClassroomPresenter::OnFristLocalVideoFrame(int, int, int)
{
    // A preview frame is no proof that the camera is sent.
    view_->SetUserCameraMuted(OwnUid(), !own_camera_open_);
}

// Sound of a member proves presence, never that its microphone is on:
// a member's own switch stays shown.
void ClassroomPresenter::OnAudioQuality(uint uid, int, ushort, ushort)
{
    DLOG(INFO) << "OnAudioQuality: " << uid;
    view_->SetUserMicphoneMuted(uid, IsMicrophoneSwitchedOff(uid));
}

void ClassroomPresenter::OnAudioVolumeIndication(uint uid, uint, int)
{
    if (uid == 0)
        uid = OwnUid();
    else
        DLOG(INFO) << "get other audio volume indication: " << uid;
    view_->SetUserMicphoneMuted(uid, !model_->IsOnline(uid) || IsMicrophoneSwitchedOff(uid));
}

void ClassroomPresenter::OnUserMuteAudio(uint uid, bool muted)
{
    MarkMember(muted_microphones_, uid, muted);
    view_->SetUserMicphoneMuted(uid, muted);
}

void ClassroomPresenter::OnUserMuteVideo(uint uid, bool muted)
{
    MarkMember(muted_cameras_, uid, muted);
    view_->SetUserCameraMuted(uid, muted);
}

bool ClassroomPresenter::IsVideoArriving(uint uid) const
{
    return arrived_videos_.count(uid) != 0 && muted_cameras_.count(uid) == 0;
}

bool ClassroomPresenter::IsMicrophoneSwitchedOff(uint uid)
{
    if (uid == OwnUid())
        return !own_micphone_open_;
    return muted_microphones_.count(uid) != 0;
}

void ClassroomPresenter::OnSpeakerChanged(uint speaker_id)
{
    model_->SetSpeaker(speaker_id, true);
}

void ClassroomPresenter::OnCurrentSpeakerMsg(uint speaker_id)
{
    OnSpeakerChanged(speaker_id);
}

void ClassroomPresenter::OnRequestAsSpeaker(bool) {}

void ClassroomPresenter::OnRequestAsSpeaker()
{
    OnRequestAsSpeaker(false);
}

void ClassroomPresenter::OnSpeakerRequestDeal(QString requester)
{
    const int role = model_->GetRole();
    if (role == kRoleStudent || role == kRoleClassMonitor)
        return;
    // One box at a time, each answered once: a request arriving while one
    // is asked is dropped.
    if (speaker_request_open_) {
        LOG(WARNING) << "speaker request from " << requester.toStdString() << " while one is asked: dropped";
        return;
    }
    speaker_request_open_ = true;
    const QPointer<ClassroomPresenter> self(this);
    QMessageBox::StandardButton answer;
    if (role == kRoleTeacher)
        answer = showQuestion(nullptr, QStringLiteral("有人请求主讲,是否同意？"), QString(), QString(), role);
    else
        answer = showReqSpeakQuestion(nullptr, QString(), QStringLiteral("老师申请成为主讲。"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, role);
    if (!StillInLesson(self))
        return;  // the lesson ended while the question was open
    speaker_request_open_ = false;
    ForgetWaitingSpeakerRequests(requester);
    notifier_->SendSpeakerAnswer(answer == QMessageBox::Yes ? "19" : "20", requester);
}

void ClassroomPresenter::EnableClassroomTools(bool on)
{
    view_->ShowTitleBarButtons(on);
    view_->EnableMinimizeAndClose(true);
    view_->EnableLockScreen(on);
    view_->EnableExitClassroom(on && model_->IsStarted());
    view_->SetDrawEnable(on);
    view_->SetBoardOperateEnable(on);
    view_->SetChatEnable(on);
}

void ClassroomPresenter::InitClassroomView()
{
    ClassRoomModuleInfo info;
    UserManager::GetInstance()->GetClassRoomModuleInfo(info);
    view_->SetTitle(QString::fromStdString(info.course_.grade + "-" + info.course_.subject));
    ClassroomUserList users;
    if (model_->CopyUserList(users)) {
        users.FindFirstByRole(kRoleStudent);
        for (ClassroomUser* user = users.FindNextByRole(kRoleStudent); user;
             user = users.FindNextByRole(kRoleStudent)) {
            view_->AddUser(QString::fromStdString(user->name), QStringLiteral("学生"), user->uid);
            view_->SetUserCameraMuted(user->uid, true);
            view_->SetUserMicphoneMuted(user->uid, true);
        }
    }
    view_->SetUserOnlineState(OwnUid(), 1);
}

QString ClassroomPresenter::GetRoleName(int)
{
    return QString();
}

void ClassroomPresenter::MuteVideo(uint uid, bool open)
{
    if (uid == OwnUid())
        own_camera_open_ = open;
    if (AvCallEngine* call = CallEngine()) {
        if (uid == OwnUid())
            call->MuteLocalVideo(!open);
        else
            call->MuteRemoteVideo(uid, !open);
    }
    view_->repaint();
}

void ClassroomPresenter::MuteAudio(uint uid, bool open)
{
    if (uid == OwnUid())
        own_micphone_open_ = open;
    if (AvCallEngine* call = CallEngine()) {
        if (uid == OwnUid())
            call->MuteLocalAudio(!open);
        else
            call->MuteRemoteAudio(uid, !open);
    }
    view_->repaint();
}

void ClassroomPresenter::ApplyOwnDevices()
{
    const uint own = OwnUid();
    MuteVideo(own, own_camera_open_);
    MuteAudio(own, own_micphone_open_);
    // Only the speaker has a tile of its own; the switches are offered
    // whatever the devices do, so that a closed camera can be opened.
    if (model_->GetSpeakerUid() != own || view_->GetSpeakerId() != own)
        return;
    view_->SetUserCameraMuted(own, !own_camera_open_);
    view_->SetUserMicphoneMuted(own, !own_micphone_open_);
    view_->SetCameraEnable(own, true);
    view_->SetMicphoneEnable(own, true);
}

void ClassroomPresenter::RequestAsSpeaker()
{
    if (model_->GetRole() == kRoleTeacher) {
        notifier_->SendRequestSpeaker();
        Toast(QStringLiteral("请求已发送，对方30秒内未答应将自动成为主讲!"));
    } else {
        Toast(QStringLiteral("上麦请求已发送!"));
    }
}

// Forwarders to the sender, for the role presenters.
void ClassroomPresenter::SendBoardState()
{
    if (notifier_)
        notifier_->SendBoardState();
}

void ClassroomPresenter::SendClear()
{
    if (notifier_)
        notifier_->SendClear();
}

void ClassroomPresenter::SendCurrentSpeaker(uint uid)
{
    if (notifier_)
        notifier_->SendCurrentSpeaker(uid);
}

void ClassroomPresenter::SendMasterChange(uint uid)
{
    if (notifier_)
        notifier_->SendMasterChange(uid);
}

void ClassroomPresenter::SendStartCourse()
{
    if (notifier_)
        notifier_->SendStartCourse();
}

void ClassroomPresenter::SendFinishClass()
{
    if (notifier_)
        notifier_->SendFinishClass();
}

void ClassroomPresenter::SendDelayTime(int minutes)
{
    if (notifier_)
        notifier_->SendDelayTime(minutes);
}

void ClassroomPresenter::SendBoardPage(const std::string& courseware_id)
{
    if (notifier_)
        notifier_->SendBoardPage(courseware_id);
}

void ClassroomPresenter::SendPageDrawData(int page)
{
    if (notifier_)
        notifier_->SendPageDrawData(page);
}

void ClassroomPresenter::SetBoardSize(int index, int width, int height, bool notify)
{
    if (notify) {
        if (coursewares_->GetCoursewareCount() > 0)
            SaveBoardThumbnail();
        view_->ResetBoardSize();
    }
    model_->SetBoardSize(width, height);
    CoursewareImage blank(std::to_string(index), CoursewaresManager::kWhiteBoardId, std::string(),
                          static_cast<uint32_t>(width), static_cast<uint32_t>(height), std::string(),
                          std::string());
    coursewares_->AddWhiteBoard(blank, CoursewaresManager::kWhiteBoardId, index);
    if (notify && notifier_) {
        notifier_->SendBoardSize(width, height);
        notifier_->SendClear();
        notifier_->SendBoardSize(width, height);
        notifier_->SendBoardState();
    }
    coursewares_->SetShownImageUrl(QString());
    if (loading_)
        loading_->hide();
}

}  // namespace velqo
