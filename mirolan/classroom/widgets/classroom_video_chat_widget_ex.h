// The side panel of the classroom windows: one tile (video surface and name
// strip) per participant, in the order their uids were first added, above
// the chat. The teacher's panel differs only by a zero left margin.
#pragma once

#include "mirolan/classroom/widgets/classroom_video_chat_widget.h"

#include <QList>

#include <map>

class QFrame;

namespace velqo {

class UserWidget;

class ClassroomVideoChatWidgetEx : public ClassroomVideoChatWidget {
    Q_OBJECT
public:
    // The per-member overloads below sit beside the base's own-member ones.
    using ClassroomVideoChatWidget::OnUserEnableCamera;
    using ClassroomVideoChatWidget::OnUserEnableMicphone;
    explicit ClassroomVideoChatWidgetEx(QWidget* parent = nullptr);

    // A member strip (a staff window's roster) goes into the column of
    // strips under the tiles; the panel owns it from then on. Tiles and
    // strips of one uid live side by side.
    uint AddUser(VideoUserWidget* strip) override;
    // A known uid keeps its tile and place and only takes the new role and
    // name.
    uint AddUser(const QString& name, const QString& role, uint uid) override;
    // The tile only; a member strip stays until ClearUsers.
    uint RemoveUser(uint uid) override;
    // The old speaker's tile is deleted, not moved; the new speaker's tile
    // is uid's (made when missing).
    uint SetSpeaker(const QString& name, const QString& role, uint uid) override;
    uint GetSpeakerId() override;
    WId GetMainVideoWindowId(uint uid) override;
    WId GetSubVideoWindowId(uint uid) override;
    void SetMicphoneEnable(uint uid, bool enable) override;
    void SetCameraEnable(uint uid, bool enable) override;
    bool GetUserCameraOpenState(uint uid) override;
    bool GetUserMicphoneOpenState(uint uid) override;
    bool IsCameraClosedByUser(uint uid) override;
    bool IsMicphoneClosedByUser(uint uid) override;
    void SetMainVideoBackgroundColor(const QString& color) override;
    void SetSubVideoBackgroundColor(const QString& color) override;
    void RefreshUser(uint uid) override;
    // The member strips; tiles stay.
    void ClearUsers() override;
    void InitUI() override;

    UserWidget* GetTile(uint uid) const;
    // Uids in the order of the tile column.
    QList<uint> GetTileOrder() const;
    // Uids in the order of the strip column.
    QList<uint> GetStripOrder() const;
    QFrame* GetStripFrame() const { return strip_frame_; }

public slots:
    void SetUserInkboardState(uint id, int state) override;
    void SetUserOnlineState(uint id, int state) override;
    void SetUserCameraOpenState(uint id, bool opened) override;
    void SetUserMicphoneOpenState(uint id, bool opened) override;
    virtual void OnUserEnableCamera(uint id, bool enable);
    virtual void OnUserEnableMicphone(uint id, bool enable);
    void SetChatEnable(bool enabled) override;
    void OnMinimizeWidget() override;
    void OnShowWidget() override;
    void ShowSelf(bool bshow) override;
    void OnWindowState(Qt::WindowStates state) override;

private:
    QVBoxLayout* tile_layout_ = nullptr;
    QFrame* strip_frame_ = nullptr;
    QVBoxLayout* strip_layout_ = nullptr;
    std::map<uint, UserWidget*> tiles_;
    UserWidget* speaker_tile_ = nullptr;
    UserWidget* audience_tile_ = nullptr;
};

class TeacherClassroomVideoChatWidget : public ClassroomVideoChatWidgetEx {
    Q_OBJECT
public:
    explicit TeacherClassroomVideoChatWidget(QWidget* parent = nullptr);

    void InitUI() override;
};

}  // namespace velqo
