/*
 * Builds the side panel and keeps one name strip per participant in a map keyed by uid. InitUI
 * makes the shared video pair, the strip column and the chat, and adding a participant does
 * nothing until a strip layout is set. Calls that name a participant look up its strip, and
 * unknown uids fall through to a harmless default. Clicks travel the other way: a strip signals a
 * slot here, which finds the strip through sender(), adjusts the video and re-emits the click with
 * the uid attached. Several methods are virtual so that a derived panel can swap strips for
 * another kind of widget.
 */
#include "mirolan/classroom/widgets/classroom_video_chat_widget.h"

#include "libuiparts/label.h"
#include "mirolan/board/text_edit_ex.h"
#include "mirolan/classroom/widgets/chat_widget.h"
#include "mirolan/classroom/widgets/video_play_widget.h"
#include "mirolan/classroom/widgets/video_user_widget.h"

#include <QDebug>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {
namespace {

// kWidth less the strip column's 10-pixel margin on either side: 327 - 10 - 10 = 307.
constexpr int kStripWidth = 307;
constexpr int kStripHeight = 17;

}  // namespace

// Until InitUI runs, the child pointers are null, which is why the methods below test video_pair_,
// strip_layout_ and chat_widget_ before using them.
ClassroomVideoChatWidget::ClassroomVideoChatWidget(QWidget* parent) : Widget(parent) {}

// The #UserInfoFrame selector ties the border to the frame with that object name. A plain QFrame
// rule would also reach the child frames and labels, since QLabel derives from QFrame.
QString ClassroomVideoChatWidget::UserInfoFrameStyle()
{
    return QStringLiteral(
        "QFrame#UserInfoFrame {  border-bottom:1px solid #a4a4a4;  background-color:#ffffff;}");
}

QString ClassroomVideoChatWidget::VideoChatFrameStyle()
{
    return QStringLiteral(
        "QFrame#VideoChatFrame {  background-color:#ffffff;  border-left:1px solid #dedcdc;}");
}

// Call it once, before adding participants. A second call would build a second set of children,
// and Qt refuses to install another layout on a widget that already has one.
void ClassroomVideoChatWidget::InitUI()
{
    video_pair_ = new VideoPlayWidgetEx(this);
    video_pair_->setFixedSize(VideoPlayWidgetEx::kLargeWidth, VideoPlayWidgetEx::kLargeHeight);
    speaker_strip_ = nullptr;

    auto* user_info_frame = new QFrame(this);
    user_info_frame->setObjectName(QStringLiteral("UserInfoFrame"));
    user_info_frame->setStyleSheet(UserInfoFrameStyle());
    strip_layout_ = new QVBoxLayout(user_info_frame);
    strip_layout_->setContentsMargins(10, 10, 10, 13);
    strip_layout_->setSpacing(12);

    chat_widget_ = new ChatWidget(this);

    auto* video_chat_frame = new QFrame(this);
    video_chat_frame->setObjectName(QStringLiteral("VideoChatFrame"));
    video_chat_frame->setStyleSheet(VideoChatFrameStyle());
    auto* frame_layout = new QVBoxLayout(video_chat_frame);
    // The one-pixel left margin leaves room for the left border drawn by VideoChatFrameStyle.
    frame_layout->setContentsMargins(1, 0, 0, 0);
    frame_layout->setSpacing(0);
    frame_layout->addWidget(video_pair_, 0);
    frame_layout->addWidget(user_info_frame, 0);
    frame_layout->addWidget(chat_widget_, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(video_chat_frame);
    connect(chat_widget_, &ChatWidget::SigSendChatMessage, this,
            &ClassroomVideoChatWidget::SigSendChatMessage);
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("background:#ffffff;"));
}

// Looks up without inserting, so strips_ holds just what AddUser stored. As AddUser stores neither
// null nor uid 0, a null result means the participant has no strip.
VideoUserWidget* ClassroomVideoChatWidget::GetUserWidget(uint uid) const
{
    const auto found = strips_.find(uid);
    return found == strips_.end() ? nullptr : found->second;
}

// Both base overloads end here. The strip must already carry its uid and role, because the uid
// becomes the map key and the role decides the position. Returns 0 and changes nothing for a null
// strip, uid 0 or a panel without a strip layout.
uint ClassroomVideoChatWidget::AddUser(VideoUserWidget* strip)
{
    const uint uid = strip ? strip->GetUid() : 0;
    if (uid == 0 || !strip_layout_)
        return 0;
    VideoUserWidget* old = GetUserWidget(uid);
    if (old) {
        qDebug() << "warning:"
                 << "you are adding user with same id,"
                 << "and existing user would be replaced";
        // Taking the strip out first lets a re-added strip move instead of being listed twice.
        // With teacher T above A and B, adding A again gives T, B, A.
        strip_layout_->removeWidget(old);
        // A strip handed in by the caller stays the caller's, out of sight.
        if (old != strip)
            old->hide();
    }
    strips_[uid] = strip;
    strip->setFixedSize(kStripWidth, kStripHeight);
    // The same strip can pass through here repeatedly when a name or role is updated. Without
    // UniqueConnection, each pass would add a connection and one click would be reported several
    // times.
    connect(strip, &VideoUserWidget::SigOpenCamera, this, &ClassroomVideoChatWidget::OnUserEnableCamera,
            Qt::UniqueConnection);
    connect(strip, &VideoUserWidget::SigOpenMicphone, this, &ClassroomVideoChatWidget::OnUserEnableMicphone,
            Qt::UniqueConnection);
    // A teacher goes to the top, so of two teachers the one added last is first. Adding to the
    // layout also makes the strip a child of the frame.
    if (strip->GetRole() == QString::fromUtf8(kTeacherRole))
        strip_layout_->insertWidget(0, strip);
    else
        strip_layout_->addWidget(strip);
    return uid;
}

// Reuses the strip of a known uid, so its button states survive a change of name or role. The role
// is set before the strip is handed on, because placement reads it.
uint ClassroomVideoChatWidget::AddUser(const QString& name, const QString& role, uint uid)
{
    if (uid == 0)
        return 0;
    VideoUserWidget* strip = GetUserWidget(uid);
    if (!strip)
        strip = new VideoUserWidget(name, role, 0, uid);
    strip->SetUid(uid);
    strip->setFixedSize(kStripWidth, kStripHeight);
    strip->SetRole(role);
    strip->SetName(name);
    return AddUser(strip);
}

uint ClassroomVideoChatWidget::RemoveUser(uint uid)
{
    return RemoveStrip(uid);
}

// Deletes the strip whichever AddUser brought it in, so pointers held elsewhere are dead
// afterwards. The delete is immediate, so don't call this from a slot that is handling a signal of
// the same strip.
uint ClassroomVideoChatWidget::RemoveStrip(uint uid)
{
    if (uid == 0 || strips_.empty())
        return 0;
    const auto found = strips_.find(uid);
    if (found == strips_.end())
        return 0;
    VideoUserWidget* strip = found->second;
    if (strip == speaker_strip_)
        speaker_strip_ = nullptr;
    if (strip == audience_strip_)
        audience_strip_ = nullptr;
    // Cut in both directions before the delete, so nothing the strip emits while it is torn down
    // reaches a slot here.
    disconnect(this, nullptr, strip, nullptr);
    disconnect(strip, nullptr, this, nullptr);
    if (strip_layout_)
        strip_layout_->removeWidget(strip);
    strips_.erase(found);
    delete strip;
    return uid;
}

// Marks a strip as the speaker without moving it, and the previous speaker keeps its strip. If 5
// is speaking, SetSpeaker for 7 returns 5 and both strips remain. A participant already present
// keeps its own name and role, as the arguments serve just to create a missing strip. Uid 0
// changes nothing and returns the current speaker.
uint ClassroomVideoChatWidget::SetSpeaker(const QString& name, const QString& role, uint uid)
{
    const uint old = speaker_strip_ ? speaker_strip_->GetUid() : 0;
    if (uid == 0)
        return old;
    if (!GetUserWidget(uid))
        AddUser(name, role, uid);
    speaker_strip_ = GetUserWidget(uid);
    return old;
}

uint ClassroomVideoChatWidget::GetSpeakerId()
{
    return speaker_strip_ ? speaker_strip_->GetUid() : 0;
}

// AddUser is virtual, so the derived panel gets a tile from this call where this class makes a
// strip.
uint ClassroomVideoChatWidget::AddAudience(const QString& name, const QString& role, uint uid)
{
    return AddUser(name, role, uid);
}

uint ClassroomVideoChatWidget::RemoveAudience(uint uid)
{
    return RemoveUser(uid);
}

// Not a pure query: it assigns uid to the main surface before returning the window, so asking for
// another uid hands the surface over. The uid is not checked against the strips.
WId ClassroomVideoChatWidget::GetMainVideoWindowId(uint uid)
{
    if (!video_pair_)
        return 0;
    video_pair_->SetMainUid(uid);
    return video_pair_->GetMainWindowId();
}

WId ClassroomVideoChatWidget::GetSubVideoWindowId(uint uid)
{
    if (!video_pair_)
        return 0;
    video_pair_->SetSubUid(uid);
    return video_pair_->GetSubWindowId();
}

void ClassroomVideoChatWidget::SetMicphoneEnable(uint uid, bool enable)
{
    if (VideoUserWidget* strip = GetUserWidget(uid))
        strip->SetMicphoneEnable(enable);
}

void ClassroomVideoChatWidget::SetCameraEnable(uint uid, bool enable)
{
    if (VideoUserWidget* strip = GetUserWidget(uid))
        strip->SetCameraEnable(enable);
}

// The button's checked state is the record of whether the camera is open. Uid 0 and unknown uids
// read as not open.
bool ClassroomVideoChatWidget::GetUserCameraOpenState(uint uid)
{
    VideoUserWidget* strip = uid == 0 ? nullptr : GetUserWidget(uid);
    return strip && strip->GetCameraButton()->isChecked();
}

bool ClassroomVideoChatWidget::GetUserMicphoneOpenState(uint uid)
{
    VideoUserWidget* strip = uid == 0 ? nullptr : GetUserWidget(uid);
    return strip && strip->GetMicphoneButton()->isChecked();
}

bool ClassroomVideoChatWidget::IsCameraClosedByUser(uint uid)
{
    VideoUserWidget* strip = GetUserWidget(uid);
    return !strip || strip->IsCameraClosedByUser();
}

bool ClassroomVideoChatWidget::IsMicphoneClosedByUser(uint uid)
{
    VideoUserWidget* strip = GetUserWidget(uid);
    return !strip || strip->IsMicphoneClosedByUser();
}

void ClassroomVideoChatWidget::SetMainVideoBackgroundColor(const QString& color)
{
    if (video_pair_)
        video_pair_->SetMainBackgroundColor(color);
}

void ClassroomVideoChatWidget::SetSubVideoBackgroundColor(const QString& color)
{
    if (video_pair_)
        video_pair_->SetSubBackgroundColor(color);
}

void ClassroomVideoChatWidget::RefreshUser(uint uid)
{
    if (!video_pair_)
        return;
    if (Label* surface = video_pair_->GetVideoLabel(uid))
        surface->update();
}

void ClassroomVideoChatWidget::ClearUsers()
{
    // RemoveStrip is used because a derived RemoveUser may leave strips_ untouched, and this loop
    // would then never end. It also relies on uid 0 never being a key, since RemoveStrip refuses
    // 0. begin() is read afresh each round because the erase invalidates the old iterator.
    while (!strips_.empty())
        RemoveStrip(strips_.begin()->first);
}

void ClassroomVideoChatWidget::OnNewChatMessage(uint id, QString name, QString msg)
{
    if (chat_widget_)
        chat_widget_->OnRecviceChatMessage(id, name, msg);
}

// Works just as a slot: sender() is null on a direct call, and then nothing happens. The video is
// switched before the signal goes out, so receivers find the panel already updated.
void ClassroomVideoChatWidget::OnUserEnableCamera(bool enable)
{
    auto* strip = qobject_cast<VideoUserWidget*>(sender());
    if (!strip)
        return;
    const uint uid = strip->GetUid();
    if (video_pair_)
        video_pair_->SetVideoVisible(uid, enable);
    emit SigOpenCamera(uid, enable);
}

void ClassroomVideoChatWidget::OnUserEnableMicphone(bool enable)
{
    auto* strip = qobject_cast<VideoUserWidget*>(sender());
    if (strip)
        emit SigOpenMicphone(strip->GetUid(), enable);
}

void ClassroomVideoChatWidget::SetUserInkboardState(uint id, int state)
{
    if (VideoUserWidget* strip = GetUserWidget(id))
        strip->OnInkboardState(state);
}

void ClassroomVideoChatWidget::SetUserOnlineState(uint id, int state)
{
    VideoUserWidget* strip = GetUserWidget(id);
    if (!strip)
        return;
    // Must be read before SetOnlineState overwrites it. Coming online does not show the video
    // here; SetUserCameraOpenState does that.
    const bool was_online = strip->IsOnline();
    strip->SetOnlineState(state);
    // The last frame of a member that went is no picture of it.
    if (was_online && state != 1 && video_pair_)
        video_pair_->SetVideoVisible(id, false);
}

void ClassroomVideoChatWidget::SetUserCameraOpenState(uint id, bool opened)
{
    VideoUserWidget* strip = GetUserWidget(id);
    if (!strip)
        return;
    // A camera the user closed stays closed whatever the caller reports: with opened true and the
    // closed flag set, effective is false, so button and video both stay off.
    const bool effective = strip->IsCameraClosedByUser() ? false : opened;
    strip->SetCameraOpenState(effective);
    if (video_pair_)
        video_pair_->SetVideoVisible(id, effective);
}

void ClassroomVideoChatWidget::SetUserMicphoneOpenState(uint id, bool opened)
{
    VideoUserWidget* strip = GetUserWidget(id);
    if (strip)
        strip->SetMicphoneOpenState(strip->IsMicphoneClosedByUser() ? false : opened);
}

// Hides the input controls as well as disabling the chat, while the chat widget itself remains on
// screen.
void ClassroomVideoChatWidget::SetChatEnable(bool enabled)
{
    if (!chat_widget_)
        return;
    chat_widget_->setEnabled(enabled);
    chat_widget_->GetSendButton()->setVisible(enabled);
    chat_widget_->GetInputEdit()->setVisible(enabled);
    chat_widget_->GetEmojFrame()->setVisible(enabled);
}

void ClassroomVideoChatWidget::OnMinimizeWidget() {}

void ClassroomVideoChatWidget::OnShowWidget() {}

// Does nothing here; ClassroomVideoChatWidgetEx overrides it to show or hide the local user's
// video.
void ClassroomVideoChatWidget::ShowSelf(bool) {}

void ClassroomVideoChatWidget::OnWindowState(Qt::WindowStates) {}

}  // namespace velqo
