/*
 * Shows a picture in a fixed-size window and drives a separate sticker panel from the pointer:
 * entering the window places and raises the panel, leaving it may hide it.
 */
#include "mirolan/classroom/widgets/video_sticker_testing_widget.h"

#include "mirolan/classroom/widgets/video_sticker_widget.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>

namespace velqo {

const QPoint VideoStickerTestingWidget::kPanelOffset(8, 470);

VideoStickerTestingWidget::VideoStickerTestingWidget(QWidget* parent, const QString& picture) : Widget(parent)
{
    setFixedSize(kWidth, kHeight);
    sticker_panel_ = new VideoStickerWidget;
    sticker_panel_->InitializeWindow();
    // Has to follow InitializeWindow(), which fixes the panel at its own width of 200.
    sticker_panel_->setFixedWidth(kWidth);
    sticker_panel_->show();
    test_picture_ = new QPixmap(picture);
}

VideoStickerTestingWidget::~VideoStickerTestingWidget()
{
    // The panel is a window of its own: it would outlive this one.
    delete sticker_panel_;
    delete test_picture_;
}

void VideoStickerTestingWidget::enterEvent(QEvent* event)
{
    // The panel is a top-level window and needs screen coordinates; pos() gives those as long as
    // this widget is top-level too.
    sticker_panel_->move(pos() + kPanelOffset);
    sticker_panel_->show();
    sticker_panel_->raise();
    Widget::enterEvent(event);
}

void VideoStickerTestingWidget::leaveEvent(QEvent* event)
{
    // Moving onto the panel also counts as leaving this window, so hiding it unconditionally would
    // make it unreachable.
    if (!sticker_panel_->frameGeometry().contains(QCursor::pos()))
        sticker_panel_->hide();
    Widget::leaveEvent(event);
}

void VideoStickerTestingWidget::paintEvent(QPaintEvent*)
{
    if (test_picture_->isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), *test_picture_);
}

}  // namespace velqo
