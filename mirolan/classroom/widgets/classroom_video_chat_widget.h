// The right-hand column of the classroom window: the participants' video at
// the top, the chat below. The presenters drive it by participant uid (add,
// remove, speaker, online/camera/microphone/pen-pad states, render
// targets); it reports the local user's camera and microphone clicks and
// the chat text the user sends.
//
// This base class shows a video pair and one name strip per participant;
// the classroom windows use ClassroomVideoChatWidgetEx (one tile per
// participant) and its teacher variant.
#pragma once

#include "libuiparts/widget.h"

#include <QString>

#include <map>

class QVBoxLayout;

namespace velqo {

class ChatWidget;
class VideoPlayWidgetEx;
class VideoUserWidget;

class ClassroomVideoChatWidget : public Widget {
    Q_OBJECT
public:
    static constexpr int kWidth = 327;
    static constexpr char kTeacherRole[] = "老师";

    // Empty; the controls come with InitUI.
    explicit ClassroomVideoChatWidget(QWidget* parent = nullptr);

    // Each operation ignores uid 0 and uids without a participant.
    virtual uint AddUser(VideoUserWidget* strip);
    virtual uint AddUser(const QString& name, const QString& role, uint uid);
    virtual uint RemoveUser(uint uid);
    // Returns the previous speaker's uid (0 when none).
    virtual uint SetSpeaker(const QString& name, const QString& role, uint uid);
    virtual uint GetSpeakerId();
    virtual uint AddAudience(const QString& name, const QString& role, uint uid);
    virtual uint RemoveAudience(uint uid);
    // The native window the engine draws uid's video into; 0 when none.
    virtual WId GetMainVideoWindowId(uint uid);
    virtual WId GetSubVideoWindowId(uint uid);
    virtual void SetMicphoneEnable(uint uid, bool enable);
    virtual void SetCameraEnable(uint uid, bool enable);
    virtual bool GetUserCameraOpenState(uint uid);
    virtual bool GetUserMicphoneOpenState(uint uid);
    // True when there is no such participant.
    virtual bool IsCameraClosedByUser(uint uid);
    virtual bool IsMicphoneClosedByUser(uint uid);
    virtual void SetMainVideoBackgroundColor(const QString& color);
    virtual void SetSubVideoBackgroundColor(const QString& color);
    virtual void RefreshUser(uint uid);
    virtual void ClearUsers();

public slots:
    virtual void OnNewChatMessage(uint id, QString name, QString msg);
    virtual void OnUserEnableCamera(bool enable);
    virtual void OnUserEnableMicphone(bool enable);
    virtual void SetUserInkboardState(uint id, int state);
    virtual void SetUserOnlineState(uint id, int state);
    virtual void SetUserCameraOpenState(uint id, bool opened);
    virtual void SetUserMicphoneOpenState(uint id, bool opened);
    virtual void SetChatEnable(bool enabled);
    virtual void OnMinimizeWidget();
    virtual void OnShowWidget();
    virtual void ShowSelf(bool bshow);
    virtual void OnWindowState(Qt::WindowStates state);

public:
    virtual void InitUI();

    ChatWidget* GetChatWidget() const { return chat_widget_; }
    VideoPlayWidgetEx* GetVideoPair() const { return video_pair_; }
    VideoUserWidget* GetUserWidget(uint uid) const;

signals:
    void SigOpenCamera(uint id, bool enable);
    void SigOpenMicphone(uint id, bool enable);
    void SigSendChatMessage(QString msg);

protected:
    // The chat, set by InitUI.
    void SetChatWidget(ChatWidget* chat) { chat_widget_ = chat; }
    // "QFrame#UserInfoFrame" and "QFrame#VideoChatFrame" as both panels
    // build them.
    static QString UserInfoFrameStyle();
    static QString VideoChatFrameStyle();
    // Where AddUser(strip) puts the strips of a panel that builds its own
    // column.
    void SetStripLayout(QVBoxLayout* layout) { strip_layout_ = layout; }
    // Takes uid's strip out of the panel and deletes it; uid, or 0.
    uint RemoveStrip(uint uid);
    bool HasStrips() const { return !strips_.empty(); }

private:
    ChatWidget* chat_widget_ = nullptr;
    VideoPlayWidgetEx* video_pair_ = nullptr;
    QVBoxLayout* strip_layout_ = nullptr;
    std::map<uint, VideoUserWidget*> strips_;
    VideoUserWidget* speaker_strip_ = nullptr;
    VideoUserWidget* audience_strip_ = nullptr;
};

}  // namespace velqo
