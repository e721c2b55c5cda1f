// A video surface that pops up the sticker panel along its bottom edge
// while the pointer is over it, and hides the panel a while after the
// pointer has left.
#pragma once

#include "mirolan/classroom/widgets/video_widget.h"

class QTimer;

namespace velqo {

class VideoStickerWidget;

class BeautyVideoWidget : public VideoWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 326;
    static constexpr int kHideDelayMs = 2000;

    explicit BeautyVideoWidget(QWidget* parent = nullptr);
    ~BeautyVideoWidget() override;

    // For tests; the product waits kHideDelayMs.
    void SetHideDelay(int ms) { hide_delay_ms_ = ms; }

    VideoStickerWidget* GetStickerPanel() const { return sticker_panel_; }
    QTimer* GetHideTimer() const { return hide_timer_; }

public slots:
    void OnTimeout();

protected:
    void enterEvent(QEvent* event) override;
    // Coming back before the delay is over does not keep the panel: the
    // running timer still hides it.
    void leaveEvent(QEvent* event) override;

private:
    // A window of its own, so it can float over the native video surface.
    VideoStickerWidget* sticker_panel_ = nullptr;
    QTimer* hide_timer_ = nullptr;
    int hide_delay_ms_ = kHideDelayMs;
};

}  // namespace velqo
