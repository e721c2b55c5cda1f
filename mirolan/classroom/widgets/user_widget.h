// A participant's tile in the side panel: the video surface the engine
// draws into and, under it, the name strip. Camera and microphone clicks on
// the strip leave the tile as SigOpenCamera / SigOpenMicphone with the uid.
#pragma once

#include <QString>
#include <QWidget>

namespace velqo {

class VideoUserWidget;
class VideoWidget;

class UserWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVideoWidth = 327;
    static constexpr int kVideoHeight = 185;
    static constexpr int kStripWidth = 307;
    static constexpr int kStripHeight = 17;

    UserWidget(const QString& name, const QString& role, const uint& uid, QWidget* parent = nullptr);
    // Empty name and role, the uid with all bits set.
    UserWidget();

    virtual void OnWindowState(Qt::WindowStates state);

    uint GetUid() const;
    // The strip's and the surface's uid.
    void SetUid(uint uid);
    VideoWidget* GetVideoWidget() const { return video_widget_; }
    VideoUserWidget* GetVideoUserWidget() const { return video_user_widget_; }
    QString GetRole() const;
    WId GetVideoWindowId();

    void SetName(const QString& name);
    void SetRole(const QString& role);
    void SetCameraEnable(bool enable);
    void SetMicphoneEnable(bool enable);
    bool IsCameraClosedByUser();
    bool IsMicphoneClosedByUser();

    void SetBackgroundColor(const QString& color);
    void SetBackgroundImage(const QString& path);
    void SetVideoVisible(bool visible);
    void SetVideoState(int state);
    void ShowVideo();
    void HideVideo();

signals:
    void SigOpenCamera(uint id, bool open);
    void SigOpenMicphone(uint id, bool open);

public slots:
    virtual void OnOpenCamera(bool bopen);
    virtual void OnOpenMicphone(bool bopen);

private:
    VideoWidget* video_widget_ = nullptr;
    VideoUserWidget* video_user_widget_ = nullptr;
};

}  // namespace velqo
