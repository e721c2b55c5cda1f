/*
 * Floats a separately windowed panel over the lower left edge of a video widget: entering places
 * and shows it, leaving starts a timer whose timeout hides it.
 */
#include "mirolan/classroom/widgets/beauty_video_widget.h"

#include "mirolan/classroom/widgets/video_sticker_widget.h"

#include <QTimer>

namespace velqo {

BeautyVideoWidget::BeautyVideoWidget(QWidget* parent) : VideoWidget(parent)
{
    // Created without a parent, so the destructor has to delete it.
    sticker_panel_ = new VideoStickerWidget;
    sticker_panel_->InitializeWindow();
    sticker_panel_->setFixedWidth(kPanelWidth);
    hide_timer_ = new QTimer(this);
    connect(hide_timer_, &QTimer::timeout, this, &BeautyVideoWidget::OnTimeout);
}

BeautyVideoWidget::~BeautyVideoWidget()
{
    delete sticker_panel_;
    delete hide_timer_;
}

void BeautyVideoWidget::enterEvent(QEvent* event)
{
    sticker_panel_->move(mapToGlobal(QPoint(0, height() - sticker_panel_->height())));
    sticker_panel_->show();
    sticker_panel_->raise();
    VideoWidget::enterEvent(event);
}

void BeautyVideoWidget::leaveEvent(QEvent* event)
{
    hide_timer_->start(hide_delay_ms_);
    VideoWidget::leaveEvent(event);
}

void BeautyVideoWidget::OnTimeout()
{
    sticker_panel_->hide();
    // A QTimer repeats by default; stopping it here gives one hide per leave.
    hide_timer_->stop();
}

}  // namespace velqo
