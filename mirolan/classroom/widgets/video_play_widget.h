// Video areas outside the tile scheme. VideoPlayWidgetEx is a pair: a
// large main view with a small sub view over its bottom-right corner; a
// click on either view swaps their sizes. VideoPlayWidget is one framed
// video area with a small bar of camera and microphone boxes. The native
// windows of their surfaces are the engine's render targets.
#pragma once

#include "libuiparts/widget.h"

#include <QFrame>
#include <QSize>

class Label;
class QCheckBox;

namespace velqo {

class VideoWidget;

class VideoPlayWidgetEx : public Widget {
    Q_OBJECT
public:
    static constexpr int kLargeWidth = 327;
    static constexpr int kLargeHeight = 185;
    static constexpr int kSmallWidth = 108;
    static constexpr int kSmallHeight = 61;

    // The pair starts without a parent; the layout that takes it gives it one.
    explicit VideoPlayWidgetEx(QWidget* parent = nullptr);

    WId GetMainWindowId();
    WId GetSubWindowId();
    void SetMainUid(uint uid);
    void SetSubUid(uint uid);
    void SetMainBackgroundColor(const QString& color);
    void SetSubBackgroundColor(const QString& color);
    // The render surface of the view bound to uid (main first); null for
    // uid 0 or no such view.
    Label* GetVideoLabel(uint uid);
    // Every view bound to uid (never uid 0).
    void SetVideoVisible(uint uid, bool visible);

    VideoWidget* GetMainView() const { return main_view_; }
    VideoWidget* GetSubView() const { return sub_view_; }
    bool IsMainLarge() const { return main_is_large_; }

signals:
    void SigSwitchViewMove();

public slots:
    void OnSwitchView();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitUI();
    VideoWidget* MakeView(const QSize& size, const QString& color);
    void PlaceViews(bool main_large);

    bool main_is_large_ = true;
    VideoWidget* main_view_ = nullptr;
    VideoWidget* sub_view_ = nullptr;
};

class VideoPlayWidget : public QFrame {
    Q_OBJECT
public:
    // The widget is made without a parent; the flag is not read.
    VideoPlayWidget(QSize videoSize, bool flag, QWidget* parent = nullptr);

    WId GetWindowId();
    WId GetWindowId(int ignored);
    void SetUid(uint uid) { uid_ = uid; }
    uint GetUid() const { return uid_; }
    bool IsVideoEnabled() const { return video_enabled_; }
    bool IsAudioEnabled() const { return audio_enabled_; }
    void SetControlBarVisible(bool visible);
    void MuteVideo(bool mute);
    void MuteAudio(bool mute);
    void MuteVideoFrame(bool mute);

    QFrame* GetVideoArea() const { return video_area_; }
    QFrame* GetControlBar() const { return control_bar_; }
    QCheckBox* GetCameraCheckBox() const { return camera_check_box_; }
    QCheckBox* GetMicphoneCheckBox() const { return micphone_check_box_; }

public slots:
    void EnableVideo(bool enable);
    void EnableAudio(bool enable);

private:
    void InitUI(const QSize& video_size);
    void ShowVideoArea();

    bool video_enabled_ = true;
    bool audio_enabled_ = true;
    bool video_frame_shown_ = true;
    uint uid_ = 0;
    QFrame* video_area_ = nullptr;
    QFrame* control_bar_ = nullptr;
    QCheckBox* camera_check_box_ = nullptr;
    QCheckBox* micphone_check_box_ = nullptr;
};

}  // namespace velqo
