#include "libuiparts/no_drop_shadow_widget.h"

#include "libuiparts/window_rules.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace velqo {

namespace {

constexpr qreal kBodyRadius = 2.0;
// The square at each corner of the body that holds its rounding.
constexpr int kCornerBox = 3;

}  // namespace

NoDropShadowWidget::NoDropShadowWidget(QWidget* parent) : Dialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The white body hides nearly all of the background: paintEvent paints
    // it only where the body leaves pixels open.
    setAttribute(Qt::WA_NoSystemBackground);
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
    const QRect body(shadow_width_, shadow_height_, width() - 2 * shadow_width_,
                     height() - 2 * shadow_height_);
    // Where the body is plainly opaque white, one fill; the rest (the
    // rounded corners and any margins) in the layers: background, shadow,
    // body.
    const QRegion solid = SolidPart(body);
    for (const QRect& part : QRegion(rect()) - solid) {
        painter.setClipRect(part);
        PaintBackground(painter, part);
        if (shadow_enabled_ && ShadowPainter::Fits(size()))
            shadow_.Draw(painter, size(), part);
        if (part.intersects(body)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
            painter.drawRoundedRect(body, kBodyRadius, kBodyRadius, Qt::AbsoluteSize);
        }
    }
    painter.setClipping(false);
    for (const QRect& part : solid)
        painter.fillRect(part, Qt::white);
    painter.end();
    QWidget::paintEvent(event);
}

QRegion NoDropShadowWidget::SolidPart(const QRect& body)
{
    QRegion solid(body);
    const QSize corner(kCornerBox, kCornerBox);
    solid -= QRect(body.topLeft(), corner);
    solid -= QRect(QPoint(body.right() - kCornerBox + 1, body.top()), corner);
    solid -= QRect(QPoint(body.left(), body.bottom() - kCornerBox + 1), corner);
    solid -= QRect(QPoint(body.right() - kCornerBox + 1, body.bottom() - kCornerBox + 1), corner);
    return solid;
}

// What Qt paints under a widget before its paint event, for one part.
void NoDropShadowWidget::PaintBackground(QPainter& painter, const QRect& part)
{
    const QBrush own = palette().brush(backgroundRole());
    if (isWindow() && !(autoFillBackground() && own.isOpaque())) {
        const QPainter::CompositionMode mode = painter.compositionMode();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        FillPart(painter, part, palette().brush(QPalette::Window));
        painter.setCompositionMode(mode);
    }
    if (autoFillBackground())
        FillPart(painter, part, own);
    if (testAttribute(Qt::WA_StyledBackground)) {
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
}

void NoDropShadowWidget::FillPart(QPainter& painter, const QRect& part, const QBrush& brush)
{
    // A gradient sized to the object spans the whole widget, as in Qt's own fill.
    const bool whole =
        brush.gradient() && brush.gradient()->coordinateMode() == QGradient::ObjectBoundingMode;
    painter.fillRect(whole ? rect() : part, brush);
}

void NoDropShadowWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ApplyShadowLayoutMargin(this, shadow_width_);
}

}  // namespace velqo
