/*
 * Builds the staff side of a lesson on top of the teacher's presenter. Both constructors end in
 * Start, which sizes the blank board, drops the tab slots, builds the members' strips and connects
 * the call's media signals to them. InitClassroomView fills tiles_, and MemberStrip searches it by
 * uid for each camera or microphone report. A strip's settings signal leads to OnOpenUserSetting,
 * which sends two requests; the answers arrive in OnSystemInfo and OnDeviceInfo and reach the
 * window only when their userid is the one it shows.
 */
#include "mirolan/classroom/lesson/technical_support_classroom_presenter.h"

#include "mirolan/board/paint_area.h"
#include "mirolan/classroom/protocol/av_call_engine_callback_qt_impl.h"
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/widgets/classroom_video_chat_widget.h"
#include "mirolan/classroom/lesson/classroom_widget.h"
#include "mirolan/classroom/protocol/courseware_data_manager.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/protocol/notify_device_messenger.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/classroom/wire/peer_rules.h"
#include "mirolan/classroom/lesson/technical_support_classroom_widget.h"
#include "mirolan/classroom/widgets/video_user_widget.h"
#include "mirolan/support/remote_device_main_widget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <glog/logging.h>

namespace velqo {

TechnicalSupportClassroomPresenter::TechnicalSupportClassroomPresenter()
    : TechnicalSupportClassroomPresenter(new TechnicalSupportClassroomWidget, new ClassroomModel)
{
}

TechnicalSupportClassroomPresenter::TechnicalSupportClassroomPresenter(QWidget* view, ClassroomModel* model)
    : TeacherClassroomPresenter(view, model)
{
    // Run here and not in the base constructor, where a virtual call such as InitClassroomView
    // would still resolve to the base version.
    Start();
}

TechnicalSupportClassroomPresenter::~TechnicalSupportClassroomPresenter()
{
    // The window is created without a parent, so it is deleted here. The body runs before the
    // members are destroyed, so messenger_, whose raw pointer the window holds, outlives it.
    delete remote_device_window_;
}

void TechnicalSupportClassroomPresenter::Start()
{
    ClassroomWidget* view = GetClassroomView();
    int width = view->GetPaintArea()->GetDrawWidth();
    int height = view->GetPaintArea()->GetDrawHeight();
    // The staff window reports the size worked out for its own layout, which is 0 by 0 until its
    // InitializeWindow has run. A view of another class keeps the paint area's size.
    if (auto* staff_view = qobject_cast<TechnicalSupportClassroomWidget*>(view)) {
        width = staff_view->GetBoardWidth();
        height = staff_view->GetBoardHeight();
    }
    if (CoursewareDataManager* blank =
            CoursewaresManager::GetInstance()->Find(CoursewaresManager::kWhiteBoardId)) {
        blank->SetWidth(width);
        blank->SetHeight(height);
    }
    // Staff follow the teacher's boards; they open no tabs themselves.
    disconnect(this, &ClassroomPresenter::SigAddCoursewareItem, this,
               &ClassroomPresenter::OnInitAddCoursewareItem);
    disconnect(this, &ClassroomPresenter::SigPreLoadPerchImage, this,
               &ClassroomPresenter::OnPreLoadPerchImage);
    InitClassroomView();
    FollowMembersMedia();
}

// Meant to run once, from Start: lambda connections are not deduplicated, so a second call would
// run each handler twice. The handlers look the strip up by uid when a signal comes, so rebuilding
// tiles_ needs no new connections here.
void TechnicalSupportClassroomPresenter::FollowMembersMedia()
{
    AvCallEngineCallbackQtImpl* call = AvCallEngineCallbackQtImpl::GetInstance();
    connect(call, &AvCallEngineCallbackQtImpl::SigUserMuteVideo, this,
            [this](uint uid, bool muted) { ShowMemberCamera(uid, !muted); });
    // Queued, so the strip changes from this presenter's event loop, after the emitting code has
    // gone on.
    connect(
        call, &AvCallEngineCallbackQtImpl::SigFirstRemoteVideoDecoded, this,
        [this](uint uid) { ShowMemberCamera(uid, true); }, Qt::QueuedConnection);
    connect(call, &AvCallEngineCallbackQtImpl::SigUserMuteAudio, this,
            [this](uint uid, bool muted) { ShowMemberMicrophone(uid, !muted); });
    // Sound of a member (its level, or the quality of its stream) shows it
    // is heard; its own switch still holds.
    const auto heard = [this](uint uid) {
        // Uid 0 names no participant and is skipped. A report for uid 7 shows its microphone on
        // when IsMicrophoneSwitchedOff(7) is false, and off when it is true.
        if (uid != 0)
            ShowMemberMicrophone(uid, !IsMicrophoneSwitchedOff(uid));
    };
    connect(call, &AvCallEngineCallbackQtImpl::SigAudioVolumeIndication, this,
            [heard](uint uid, uint, int) { heard(uid); });
    connect(
        call, &AvCallEngineCallbackQtImpl::SigAudioQuality, this,
        [heard](uint uid, int, ushort, ushort) { heard(uid); }, Qt::QueuedConnection);
    connect(call, &AvCallEngineCallbackQtImpl::SigUserOffline, this, [this](uint uid, int) {
        ShowMemberCamera(uid, false);
        ShowMemberMicrophone(uid, false);
    });
    if (ClassroomVideoChatWidget* panel = GetClassroomView()->GetVideoChatWidget()) {
        connect(panel, &ClassroomVideoChatWidget::SigOpenCamera, this, [this](uint uid, bool open) {
            // A click for another uid is ignored, because that member's strip follows the call's
            // reports.
            if (uid == OwnUid())
                ShowMemberCamera(uid, open);
        });
        connect(panel, &ClassroomVideoChatWidget::SigOpenMicphone, this, [this](uint uid, bool open) {
            if (uid == OwnUid())
                ShowMemberMicrophone(uid, open);
        });
    }
}

TAUserWidget* TechnicalSupportClassroomPresenter::MemberStrip(uint uid) const
{
    // A QPointer turns null when its strip is deleted elsewhere, for instance with the panel, so
    // it is tested before use. A uid without a strip, such as a parent's, gives null, and the two
    // callers then do nothing.
    for (const QPointer<TAUserWidget>& strip : tiles_)
        if (strip && strip->GetUid() == uid)
            return strip.data();
    return nullptr;
}

void TechnicalSupportClassroomPresenter::ShowMemberCamera(uint uid, bool on)
{
    if (TAUserWidget* strip = MemberStrip(uid))
        strip->SetCameraOpenState(on);
}

void TechnicalSupportClassroomPresenter::ShowMemberMicrophone(uint uid, bool on)
{
    if (TAUserWidget* strip = MemberStrip(uid))
        strip->SetMicphoneOpenState(on);
}

QString TechnicalSupportClassroomPresenter::GetRoleName(int role)
{
    switch (role) {
        case kRoleCourseAdviser:
            return QStringLiteral("课程顾问");
        case kRoleHeadTeacher:
            return QStringLiteral("班主任");
        case kRoleUnknown:
            DLOG(INFO) << "technical assistant: invalid role type string arg";
            return QString();
        default:
            return TeacherClassroomPresenter::GetRoleName(role);
    }
}

void TechnicalSupportClassroomPresenter::InitClassroomView()
{
    ClassroomWidget* view = GetClassroomView();
    // Everything is rebuilt from the roster, so this may run again. Deleting a strip that is
    // already gone is a delete of null and harmless. Without a panel or a roster copy, tiles_
    // stays empty.
    view->ClearUsers();
    for (const QPointer<TAUserWidget>& tile : tiles_)
        delete tile.data();
    tiles_.clear();
    ClassroomVideoChatWidget* panel = view->GetVideoChatWidget();
    ClassroomUserList users;
    if (!panel || !GetClassroomModel()->CopyUserList(users))
        return;
    users.First();
    for (ClassroomUser* user = users.Next(); user; user = users.Next()) {
        // Class monitors and parents get no tile.
        if (user->role == kRoleClassMonitor || user->role == kRoleParent)
            continue;
        // Parented to the panel, so that a panel that does not take strips
        // still frees them with the window.
        auto* tile = new TAUserWidget(panel);
        tile->SetUid(user->uid);
        tile->SetName(QString::fromStdString(user->name));
        tile->SetRole(GetRoleName(user->role));
        tile->SetOnlineState(user->onlineState == kOnline ? 1 : 0);
        // Only technical support may look at a member's computer.
        tile->GetSettingButton()->setVisible(IsTechnicalSupport());
        // A result of 0 hides the strip, but it is still connected and kept in tiles_, so lookups
        // by uid find it.
        if (panel->AddUser(tile) == 0)
            tile->hide();
        connect(tile, &TAUserWidget::SigOpenSetting, this,
                &TechnicalSupportClassroomPresenter::OnOpenUserSetting);
        tiles_.append(tile);
    }
}

void TechnicalSupportClassroomPresenter::SetSpeaker(bool self)
{
    // The base call goes first, then each member's online state is written again from a fresh
    // roster copy, which overrides what the base call showed.
    TeacherClassroomPresenter::SetSpeaker(self);
    ClassroomUserList users;
    if (!GetClassroomModel()->CopyUserList(users))
        return;
    users.First();
    for (ClassroomUser* user = users.Next(); user; user = users.Next())
        GetClassroomView()->SetUserOnlineState(user->uid, user->onlineState);
}

bool TechnicalSupportClassroomPresenter::HasNoSpeakerRequest()
{
    return TeacherClassroomPresenter::HasNoSpeakerRequest() && !IsRoleOnline(kRoleTeacher);
}

uint TechnicalSupportClassroomPresenter::CheckSpeakerStates()
{
    // The teacher is only the fallback: if the base gives 12, that is the result even with teacher
    // 5 online; if it gives 0, the result is 5, or 0 with no teacher online.
    if (const uint staff = TeacherClassroomPresenter::CheckSpeakerStates())
        return staff;
    return FirstOnlineOfRole(kRoleTeacher);
}

void TechnicalSupportClassroomPresenter::AddUserTile(uint uid)
{
    ClassroomModel* model = GetClassroomModel();
    ClassroomUser user;
    if (!model->FindUser(uid, user))
        return;
    ClassroomWidget* view = GetClassroomView();
    // The speaker shown so far is dealt with before SetSpeaker puts the new one in: it is shown
    // muted, and its device control stays enabled only while it is online. If it is the same uid,
    // the calls further down overwrite these states.
    if (const uint shown = view->GetSpeakerId()) {
        view->SetUserCameraMuted(shown, true);
        view->SetUserMicphoneMuted(shown, true);
        view->SetUserDeviceEnable(shown, model->IsOnline(shown));
    }
    view->SetSpeaker(QString::fromStdString(user.name), GetRoleName(user.role), uid);
    view->SetUserOnlineState(uid, kOnline);
    view->SetUserCameraMuted(uid, !IsVideoArriving(uid));
    view->SetUserMicphoneMuted(uid, true);
    view->SetUserDeviceEnable(uid, false);
}

void TechnicalSupportClassroomPresenter::EnableClassroomTools(bool on)
{
    TeacherClassroomPresenter::EnableClassroomTools(on);
    // Placed after the base call so that it has the last word on the chat, also when on is false.
    GetClassroomView()->SetChatEnable(true);
}

void TechnicalSupportClassroomPresenter::OnOpenUserSetting(bool open, uint uid)
{
    DLOG(INFO) << "OnOpenUserSetting: id=>" << uid << ", open=>" << open;
    if (!open)
        return;
    // Hiding the settings button only affects the display; this slot is public, so the role is
    // checked again before a request goes out.
    if (!IsTechnicalSupport()) {
        LOG(WARNING) << "classroom: only technical support opens a member's devices";
        return;
    }
    if (!remote_device_window_) {
        remote_device_window_ = new RemoteDeviceMainWidget;
        remote_device_window_->InitializeWindow();
        messenger_ = std::make_unique<NotifyDeviceMessenger>(GetNotifier());
        remote_device_window_->SetNotifyMsgManager(messenger_.get());
    }
    // The window's user id and the model's asked uid are both set before the requests are sent, so
    // even a quick answer is matched against the right member.
    remote_device_window_->SetUserId(QString::number(uid));
    remote_device_window_->show();
    // Only this member's answers are taken from now on.
    GetClassroomModel()->SetAskedUid(uid);
    QJsonObject request;
    request.insert(QStringLiteral("userid"), QString::number(uid));
    const QString json = QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented));
    GetNotifier()->SendGetSystemInfo(json);
    GetNotifier()->SendGetDeviceInfo(json);
}

bool TechnicalSupportClassroomPresenter::IsTechnicalSupport() const
{
    return MayAskForDeviceInformation(GetClassroomModel()->GetRole());
}

bool TechnicalSupportClassroomPresenter::IsAnswerForWindow(const QString& json) const
{
    const QByteArray bytes = json.toUtf8();
    // False without a window, which lets both callers use the pointer unchecked. The limit counts
    // UTF-8 bytes, not characters, and is applied before parsing, so an oversized text is never
    // parsed.
    if (!remote_device_window_ || bytes.size() > kMaxDeviceAnswerBytes)
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    // A late answer of the member shown before is not this one's.
    const QJsonValue owner = document.object().value(QStringLiteral("userid"));
    // The id must be a JSON string: with the window on "42", a userid of "42" matches, while the
    // number 42 or a missing userid does not.
    return owner.isString() && owner.toString() == remote_device_window_->GetUserId();
}

void TechnicalSupportClassroomPresenter::OnSystemInfo(QString json)
{
    if (IsAnswerForWindow(json))
        remote_device_window_->SetComputerInfo(json);
}

void TechnicalSupportClassroomPresenter::OnDeviceInfo(QString json)
{
    if (IsAnswerForWindow(json))
        remote_device_window_->SetDeviceInfo(json);
}

}  // namespace velqo
