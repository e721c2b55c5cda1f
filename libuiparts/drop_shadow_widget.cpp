/*
 * Paints a window shadow around a frameless dialog and keeps its layout clear of it. The shadow is
 * drawn only if it is enabled, a compositor was found when that was last decided, and the window's
 * size fits the painter. The shadow width also sets the layout margin on each resize.
 */
#include "libuiparts/drop_shadow_widget.h"

#include "libuiparts/compositor_probe.h"
#include "libuiparts/window_rules.h"

#include <QPainter>

namespace velqo {

DropShadowWidget::DropShadowWidget(QWidget* parent) : Dialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    CompositorProbe::SetTranslucentBackground(this);
    // Without a compositor a shadow would show as a black frame.
    shadow_enabled_ = CompositorProbe::TranslucencyShows();
}

void DropShadowWidget::setShadowWidth(int width)
{
    shadow_width_ = width;
}

int DropShadowWidget::shadowWidth() const
{
    return shadow_width_;
}

void DropShadowWidget::setShadowHeight(int height)
{
    shadow_height_ = height;
}

int DropShadowWidget::shadowHeight() const
{
    return shadow_height_;
}

QRect DropShadowWidget::shadowRect()
{
    // QRect includes both corner points, hence the - 1: a width of 200 with a shadow of 10 spans
    // 10 to 189, which is 180 pixels.
    return QRect(QPoint(shadow_width_, shadow_height_),
                 QPoint(width() - 1 - shadow_width_, height() - 1 - shadow_height_));
}

void DropShadowWidget::enableDropShadow(bool enable)
{
    // Asks for the compositor again, so a call with true can turn the shadow on if one has started
    // since construction.
    shadow_enabled_ = enable && CompositorProbe::TranslucencyShows();
}

void DropShadowWidget::setRoundedSize(float size)
{
    rounded_size_ = size;
}

void DropShadowWidget::drawWindowShadow(QPainter& painter)
{
    shadow_.Draw(painter, size());
}

void DropShadowWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (shadow_enabled_ && ShadowPainter::Fits(size()))
        drawWindowShadow(painter);
    // Outline only (the painter's initial brush is empty); the derived
    // window fills the body.
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(
        QRect(shadow_width_, shadow_height_, width() - 2 * shadow_width_, height() - 2 * shadow_height_),
        rounded_size_, rounded_size_, Qt::AbsoluteSize);
    painter.end();
    QWidget::paintEvent(event);
}

void DropShadowWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A changed shadow width reaches the layout here, at the next resize.
    ApplyShadowLayoutMargin(this, shadow_width_);
}

}  // namespace velqo
