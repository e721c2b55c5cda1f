#include "libuiparts/no_drop_shadow_widget.h"

#include "libuiparts/window_rules.h"

#include <QPainter>

namespace velqo {

namespace {

constexpr qreal kBodyRadius = 2.0;

}  // namespace

NoDropShadowWidget::NoDropShadowWidget(QWidget* parent) : Dialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void NoDropShadowWidget::setShadowWidth(int width)
{
    shadow_width_ = width;
}

int NoDropShadowWidget::shadowWidth() const
{
    return shadow_width_;
}

void NoDropShadowWidget::setShadowHeight(int height)
{
    shadow_height_ = height;
}

int NoDropShadowWidget::shadowHeight() const
{
    return shadow_height_;
}

void NoDropShadowWidget::enableDropShadow(bool enable)
{
    shadow_enabled_ = enable;
}

void NoDropShadowWidget::drawWindowShadow(QPainter& painter)
{
    shadow_.Draw(painter, size());
}

void NoDropShadowWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (shadow_enabled_ && ShadowPainter::Fits(size()))
        drawWindowShadow(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.drawRoundedRect(
        QRect(shadow_width_, shadow_height_, width() - 2 * shadow_width_, height() - 2 * shadow_height_),
        kBodyRadius, kBodyRadius, Qt::AbsoluteSize);
    painter.end();
    QWidget::paintEvent(event);
}

void NoDropShadowWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ApplyShadowLayoutMargin(this, shadow_width_);
}

}  // namespace velqo
