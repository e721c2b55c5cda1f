/*
 * Replaces the shared video pair with one tile per participant, each with its own video surface
 * and name strip. Tiles live in tiles_, while member strips stay in the base class's map, so one
 * uid can have both. Calls by uid mostly act on the tile; the online state goes to both. InitUI
 * must run first, because it creates the tile column and gives the base class its strip layout.
 * The base class's audience calls land here through the virtual AddUser and RemoveUser.
 */
#include "mirolan/classroom/widgets/classroom_video_chat_widget_ex.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/label.h"
#include "mirolan/classroom/widgets/chat_widget.h"
#include "mirolan/classroom/widgets/user_widget.h"
#include "mirolan/classroom/widgets/video_user_widget.h"
#include "mirolan/classroom/widgets/video_widget.h"
#include "mirolan/session/user_manager.h"

#include <QDebug>
#include <QFrame>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {
namespace {

const char kImageFolder[] = "/default/ClassRoom/classroom_v2/";

// The uids of the widgets of one kind in a column, top to bottom.
template <typename Item>
QList<uint> UidsIn(const QVBoxLayout* column)
{
    // The order comes from the layout because the maps are sorted by uid: adding 9 and then 4
    // gives 9, 4 here, while tiles_ runs 4, 9. A null column gives an empty list, and items that
    // are not of the wanted kind are skipped.
    QList<uint> order;
    for (int i = 0; column && i < column->count(); ++i) {
        if (auto* item = qobject_cast<Item*>(column->itemAt(i)->widget()))
            order.append(item->GetUid());
    }
    return order;
}

}  // namespace

ClassroomVideoChatWidgetEx::ClassroomVideoChatWidgetEx(QWidget* parent) : ClassroomVideoChatWidget(parent) {}

// Builds its own tree and does not call the base InitUI, which would add a second layout and a
// video pair. The base class's video_pair_ therefore stays null, and its video branches are
// skipped.
void ClassroomVideoChatWidgetEx::InitUI()
{
    speaker_tile_ = nullptr;
    auto* user_info_frame = new QFrame(this);
    user_info_frame->setObjectName(QStringLiteral("UserInfoFrame"));
    user_info_frame->setStyleSheet(UserInfoFrameStyle());
    tile_layout_ = new QVBoxLayout(user_info_frame);
    tile_layout_->setContentsMargins(0, 0, 0, 0);
    tile_layout_->setSpacing(0);

    // The member strips of a staff window; empty and hidden elsewhere.
    strip_frame_ = new QFrame(this);
    strip_frame_->setObjectName(QStringLiteral("MemberFrame"));
    strip_frame_->setStyleSheet(QStringLiteral("QFrame#MemberFrame {  border-bottom:1px solid #a4a4a4;}"));
    // A member of this class, separate from the base class's private one of the same name. The
    // SetStripLayout call below must pass it on, or the base AddUser would find no layout and
    // return 0.
    strip_layout_ = new QVBoxLayout(strip_frame_);
    strip_layout_->setContentsMargins(10, 10, 10, 13);
    strip_layout_->setSpacing(12);
    // Left visible, the empty frame would still take up its margins and border as a blank band
    // between tiles and chat.
    strip_frame_->hide();
    SetStripLayout(strip_layout_);

    auto* chat = new ChatWidget(this);
    SetChatWidget(chat);

    auto* video_chat_frame = new QFrame(this);
    video_chat_frame->setObjectName(QStringLiteral("VideoChatFrame"));
    video_chat_frame->setStyleSheet(VideoChatFrameStyle());
    auto* frame_layout = new QVBoxLayout(video_chat_frame);
    frame_layout->setContentsMargins(1, 0, 0, 0);
    frame_layout->setSpacing(0);
    frame_layout->addWidget(user_info_frame, 0);
    frame_layout->addWidget(strip_frame_, 0);
    // With the sole non-zero stretch, the chat takes the height that tiles and strips leave over.
    frame_layout->addWidget(chat, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(video_chat_frame);
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("background:#ffffff;"));
    connect(chat, &ChatWidget::SigSendChatMessage, this, &ClassroomVideoChatWidget::SigSendChatMessage);
}

UserWidget* ClassroomVideoChatWidgetEx::GetTile(uint uid) const
{
    const auto found = tiles_.find(uid);
    return found == tiles_.end() ? nullptr : found->second;
}

QList<uint> ClassroomVideoChatWidgetEx::GetTileOrder() const
{
    return UidsIn<UserWidget>(tile_layout_);
}

QList<uint> ClassroomVideoChatWidgetEx::GetStripOrder() const
{
    return UidsIn<VideoUserWidget>(strip_layout_);
}

uint ClassroomVideoChatWidgetEx::AddUser(VideoUserWidget* strip)
{
    // A non-zero result means a strip layout was set, which InitUI does after creating
    // strip_frame_, so the frame exists when it is shown.
    const uint uid = ClassroomVideoChatWidget::AddUser(strip);
    if (uid != 0)
        strip_frame_->show();
    return uid;
}

// A new tile goes to the bottom whatever its role; unlike the base class's strips, a teacher is
// not moved to the top. For a known uid there is no new tile or connection, so the tile keeps its
// place and its button states.
uint ClassroomVideoChatWidgetEx::AddUser(const QString& name, const QString& role, uint uid)
{
    if (uid == 0 || !tile_layout_)
        return 0;
    UserWidget* tile = GetTile(uid);
    if (!tile) {
        tile = new UserWidget(name, role, uid);
        tile->SetUid(uid);
        tiles_[uid] = tile;
        // qOverload picks the two-argument slot, since the using declarations also bring in the
        // base class's one-argument version under the same name.
        connect(tile, &UserWidget::SigOpenCamera, this,
                qOverload<uint, bool>(&ClassroomVideoChatWidgetEx::OnUserEnableCamera), Qt::UniqueConnection);
        connect(tile, &UserWidget::SigOpenMicphone, this,
                qOverload<uint, bool>(&ClassroomVideoChatWidgetEx::OnUserEnableMicphone),
                Qt::UniqueConnection);
        tile_layout_->addWidget(tile);
        // Follows the tile most recently created for a role other than teacher. A later role
        // change through this method does not move the pointer.
        if (role != QString::fromUtf8(kTeacherRole))
            audience_tile_ = tile;
    }
    tile->SetRole(role);
    tile->SetName(name);
    return uid;
}

// Clears the speaker and audience pointers before the delete, so neither is left pointing at a
// dead tile. The delete is immediate, so don't call this from a slot handling a signal of the same
// tile.
uint ClassroomVideoChatWidgetEx::RemoveUser(uint uid)
{
    UserWidget* tile = uid == 0 ? nullptr : GetTile(uid);
    if (!tile)
        return 0;
    if (tile == speaker_tile_) {
        qDebug() << "remove speaker :" << uid;
        speaker_tile_ = nullptr;
    }
    if (tile == audience_tile_) {
        qDebug() << "remove audience :" << uid;
        audience_tile_ = nullptr;
    }
    disconnect(this, nullptr, tile, nullptr);
    tile_layout_->removeWidget(tile);
    tiles_.erase(uid);
    delete tile;
    return uid;
}

// Unlike the base version, uid 0 returns 0 even when there is a speaker. If 5 is speaking, setting
// 7 deletes tile 5 and returns 5. Setting 5 again rebuilds its tile at the bottom, so the order 5,
// 8 becomes 8, 5 and the states held by the old tile are lost.
uint ClassroomVideoChatWidgetEx::SetSpeaker(const QString& name, const QString& role, uint uid)
{
    if (uid == 0)
        return 0;
    // Read before RemoveUser, which deletes this tile and resets speaker_tile_.
    const uint old = speaker_tile_ ? speaker_tile_->GetUid() : 0;
    if (speaker_tile_)
        RemoveUser(old);
    AddUser(name, role, uid);
    speaker_tile_ = GetTile(uid);
    return old;
}

uint ClassroomVideoChatWidgetEx::GetSpeakerId()
{
    return speaker_tile_ ? speaker_tile_->GetUid() : 0;
}

// A plain lookup: each tile has its own surface, so nothing is reassigned as in the base version.
// Without a tile for uid the result is 0.
WId ClassroomVideoChatWidgetEx::GetMainVideoWindowId(uint uid)
{
    UserWidget* tile = GetTile(uid);
    return tile ? tile->GetVideoWindowId() : 0;
}

// A tile has a single surface, so main and sub requests for one uid give the same window.
WId ClassroomVideoChatWidgetEx::GetSubVideoWindowId(uint uid)
{
    return GetMainVideoWindowId(uid);
}

void ClassroomVideoChatWidgetEx::SetMicphoneEnable(uint uid, bool enable)
{
    if (UserWidget* tile = GetTile(uid))
        tile->SetMicphoneEnable(enable);
}

void ClassroomVideoChatWidgetEx::SetCameraEnable(uint uid, bool enable)
{
    if (UserWidget* tile = GetTile(uid))
        tile->SetCameraEnable(enable);
}

bool ClassroomVideoChatWidgetEx::GetUserCameraOpenState(uint uid)
{
    UserWidget* tile = uid == 0 ? nullptr : GetTile(uid);
    return tile && tile->GetVideoUserWidget()->GetCameraButton()->isChecked();
}

bool ClassroomVideoChatWidgetEx::GetUserMicphoneOpenState(uint uid)
{
    UserWidget* tile = uid == 0 ? nullptr : GetTile(uid);
    return tile && tile->GetVideoUserWidget()->GetMicphoneButton()->isChecked();
}

// An unknown uid counts as closed by the user, which agrees with GetUserCameraOpenState returning
// false for it.
bool ClassroomVideoChatWidgetEx::IsCameraClosedByUser(uint uid)
{
    UserWidget* tile = GetTile(uid);
    return !tile || tile->IsCameraClosedByUser();
}

bool ClassroomVideoChatWidgetEx::IsMicphoneClosedByUser(uint uid)
{
    UserWidget* tile = GetTile(uid);
    return !tile || tile->IsMicphoneClosedByUser();
}

// There is no shared main or sub surface to colour here; a tile gets its background image in
// SetUserOnlineState.
void ClassroomVideoChatWidgetEx::SetMainVideoBackgroundColor(const QString&) {}

void ClassroomVideoChatWidgetEx::SetSubVideoBackgroundColor(const QString&) {}

void ClassroomVideoChatWidgetEx::RefreshUser(uint uid)
{
    if (UserWidget* tile = GetTile(uid))
        tile->GetVideoWidget()->GetVideoLabel()->update();
}

// The base call deletes the strips through RemoveStrip, so the overridden RemoveUser is not
// involved and tiles survive. The frame is hidden again so that its margins leave no gap.
void ClassroomVideoChatWidgetEx::ClearUsers()
{
    ClassroomVideoChatWidget::ClearUsers();
    if (strip_frame_)
        strip_frame_->hide();
}

void ClassroomVideoChatWidgetEx::SetUserInkboardState(uint id, int state)
{
    if (UserWidget* tile = GetTile(id))
        tile->GetVideoUserWidget()->OnInkboardState(state);
}

void ClassroomVideoChatWidgetEx::SetUserOnlineState(uint id, int state)
{
    UserWidget* shown = GetTile(id);
    // Taken before SetOnlineState below replaces the old state, as the drop from online to offline
    // is what hides the picture.
    const bool was_online = shown && shown->GetVideoUserWidget()->IsOnline();
    // Updates a member strip with the same uid, if there is one. With no video pair in this panel,
    // the base call touches no video.
    ClassroomVideoChatWidget::SetUserOnlineState(id, state);
    UserWidget* tile = GetTile(id);
    if (!tile)
        return;
    tile->GetVideoUserWidget()->SetOnlineState(state);
    // The local user's own tile keeps the picture it got when it was made.
    if (id == UserManager::GetInstance()->GetAgoraUid())
        return;
    // The last frame of a member that went is no picture of it.
    if (was_online && state != 1)
        tile->SetVideoVisible(false);
    // The background is what shows while there is no video: state 1 gets the no-signal picture,
    // and other states get the default one.
    const QString folder = UiDirectoryManager()->GetSkinsDirPath() + QLatin1String(kImageFolder);
    tile->SetBackgroundImage(
        folder + (state == 1 ? QStringLiteral("video_no_signal.png") : QStringLiteral("video_default.png")));
}

void ClassroomVideoChatWidgetEx::SetUserCameraOpenState(uint id, bool opened)
{
    UserWidget* tile = GetTile(id);
    if (!tile)
        return;
    // The user's own choice wins over the reported state, and the same value drives both button
    // and surface so that they can't disagree.
    const bool effective = tile->IsCameraClosedByUser() ? false : opened;
    tile->GetVideoUserWidget()->SetCameraOpenState(effective);
    tile->SetVideoVisible(effective);
}

void ClassroomVideoChatWidgetEx::SetUserMicphoneOpenState(uint id, bool opened)
{
    UserWidget* tile = GetTile(id);
    if (tile)
        tile->GetVideoUserWidget()->SetMicphoneOpenState(tile->IsMicphoneClosedByUser() ? false : opened);
}

// Ignores the id argument and does nothing when called directly, because sender() is then null.
// OnUserEnableMicphone passes its id on and has no such limit.
void ClassroomVideoChatWidgetEx::OnUserEnableCamera(uint, bool enable)
{
    // The tile that sent the click names the participant.
    auto* tile = qobject_cast<UserWidget*>(sender());
    if (!tile)
        return;
    tile->SetVideoVisible(enable);
    emit SigOpenCamera(tile->GetUid(), enable);
}

void ClassroomVideoChatWidgetEx::OnUserEnableMicphone(uint id, bool enable)
{
    emit SigOpenMicphone(id, enable);
}

void ClassroomVideoChatWidgetEx::SetChatEnable(bool enabled)
{
    ClassroomVideoChatWidget::SetChatEnable(enabled);
}

void ClassroomVideoChatWidgetEx::OnMinimizeWidget() {}

void ClassroomVideoChatWidgetEx::OnShowWidget() {}

// Affects the local user's tile alone, and does nothing while that tile doesn't exist.
void ClassroomVideoChatWidgetEx::ShowSelf(bool bshow)
{
    UserWidget* tile = GetTile(UserManager::GetInstance()->GetAgoraUid());
    if (!tile)
        return;
    if (bshow)
        tile->ShowVideo();
    else
        tile->HideVideo();
}

void ClassroomVideoChatWidgetEx::OnWindowState(Qt::WindowStates state)
{
    // A tile's handler must not add or remove participants, since that would change the map during
    // the loop.
    for (const auto& entry : tiles_)
        entry.second->OnWindowState(state);
}

TeacherClassroomVideoChatWidget::TeacherClassroomVideoChatWidget(QWidget* parent)
    : ClassroomVideoChatWidgetEx(parent)
{
}

void TeacherClassroomVideoChatWidget::InitUI()
{
    ClassroomVideoChatWidgetEx::InitUI();
    // Item 0 is the outer frame that the base InitUI adds to the top layout, and the call resets
    // that frame's one-pixel left margin. The chain depends on that nesting: wrapping the frame or
    // adding something ahead of it would change the wrong widget or meet a null pointer.
    layout()->itemAt(0)->widget()->layout()->setContentsMargins(0, 0, 0, 0);
}

}  // namespace velqo
