/*
 * Paints a stack of page and drawing layers at one uniform scale and turns mouse events into
 * signals that carry the drawing layer. SetLayer must run first: until then there is no drawing
 * layer, so mouse input is dropped and nothing is painted. Drawing goes straight into the image
 * behind the signalled pointer, and UpdateLayerRect then maps the changed layer pixels to widget
 * pixels and schedules a paint. paintEvent maps the exposed area back to layer pixels. Mouse
 * positions are emitted in widget pixels, unscaled.
 */
#include "mirolan/board/paint_widget.h"

#include <glog/logging.h>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <utility>

// Resources of a static library are registered by hand, outside any namespace.
static void InitBoardResources()
{
    Q_INIT_RESOURCE(board);
}

namespace velqo {
namespace {

// Computed in 64 bits because the product can pass the int range: 50000 x 50000 is 2.5 billion.
qint64 Area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

QImage TransparentImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and is null when its storage could not be
    // allocated.
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

QPixmap TransparentPixmap(const QSize& size)
{
    if (size.isEmpty())
        return QPixmap();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QBrush BackgroundBrush()
{
    // The static initialiser runs the registration once, on the first call; it has to come before
    // the ":/" path is opened.
    static const bool registered = [] {
        InitBoardResources();
        return true;
    }();
    (void)registered;
    const QPixmap texture(QStringLiteral(":/background.bmp"));
    if (texture.isNull()) {
        LOG(INFO) << "Can't load bitmap";
        return QBrush(Qt::white);
    }
    return QBrush(Qt::white, texture);
}

}  // namespace

bool PaintWidget::mouse_enabled_ = true;

PaintWidget::PaintWidget(QWidget* parent) : Widget(parent), background_brush_(BackgroundBrush())
{
    // Lets the layer pointer travel through queued connections, which need the type registered by
    // name.
    qRegisterMetaType<QImage*>("QImage*");
}

void PaintWidget::SetLayer(const QImage& base, int width, int height)
{
    // The layers live in this vector, so any pointer obtained earlier from GetLayer is invalid
    // from here on.
    layers_.clear();
    layers_.emplace_back(base);
    layers_.emplace_back(TransparentImage(width, height));
    current_layer_ = 1;
    resize(base.size());
    preview_pixmap_ = TransparentPixmap(base.size());
    UpdateOpaque();
    update();
}

void PaintWidget::ResetLayer(int width, int height)
{
    if (!HasDrawingLayer())
        return;
    // Assigned in place: a pointer from GetLayer keeps its address but now sees the new, empty
    // image.
    layers_[current_layer_] = BoardLayer(TransparentImage(width, height));
}

QImage* PaintWidget::GetLayer()
{
    if (!HasDrawingLayer() || layers_[current_layer_].image.isNull())
        return nullptr;
    return &layers_[current_layer_].image;
}

QPixmap* PaintWidget::GetPreviewPixmap()
{
    return &preview_pixmap_;
}

void PaintWidget::SetBeforePaint(std::function<void()> hook)
{
    before_paint_ = std::move(hook);
}

void PaintWidget::SetShapeMode(bool on)
{
    shape_mode_ = on;
}

void PaintWidget::SetPenCursor(QString icon)
{
    const QPixmap picture = icon.isEmpty() ? QPixmap() : QPixmap(GetApplicationDirPath() + icon);
    if (picture.isNull())
        setCursor(Qt::CrossCursor);
    else
        setCursor(QCursor(picture, 0, 15));
}

void PaintWidget::SetMouseEnabled(bool enabled)
{
    mouse_enabled_ = enabled;
    // The arrow is set when enabling too, so a pen cursor has to be set again afterwards. Only
    // this board's cursor changes, although the flag is shared by all boards.
    setCursor(Qt::ArrowCursor);
}

void PaintWidget::SetBaseLayerVisible(bool visible)
{
    if (!layers_.empty())
        layers_[0].SetVisible(visible);
    UpdateOpaque();
}

void PaintWidget::UpdateOpaque()
{
    const bool opaque = !layers_.empty() && layers_[0].IsVisible() && !layers_[0].image.isNull() &&
                        !layers_[0].image.hasAlphaChannel();
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

QRegion PaintWidget::Uncovered(const QRect& rect, double scale) const
{
    const QSize page = layers_[0].image.size();
    // Rounded down, so a pixel the page covers only in part counts as uncovered. A 1000 x 600 page
    // at scale 0.5 covers 500 x 300; in an 800 x 300 widget the strip from x = 500 remains. Needs
    // at least one layer.
    const QRect covered(0, 0, int(std::floor(page.width() * scale)), int(std::floor(page.height() * scale)));
    return QRegion(rect).subtracted(covered);
}

void PaintWidget::ResizePreview(QSize size)
{
    preview_pixmap_ = TransparentPixmap(size);
}

bool PaintWidget::IsMouseEnabled()
{
    return mouse_enabled_;
}

bool PaintWidget::HasDrawingLayer() const
{
    return current_layer_ >= 0 && static_cast<size_t>(current_layer_) < layers_.size();
}

void PaintWidget::mousePressEvent(QMouseEvent* event)
{
    if (!mouse_enabled_ || event->button() != Qt::LeftButton)
        return;
    QImage* layer = GetLayer();
    // Visibility is checked at the press only; moves and releases are still reported if the layer
    // is hidden during a drag.
    if (layer && layers_[current_layer_].IsVisible())
        emit mousePress(event->pos(), event->globalPos(), layer);
}

void PaintWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouse_enabled_)
        return;
    // Qt reports no button for a move event, so the left-button test of press and release cannot
    // be used here.
    if (QImage* layer = GetLayer())
        emit mouseMove(event->pos(), layer);
}

void PaintWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mouse_enabled_ || event->button() != Qt::LeftButton)
        return;
    if (QImage* layer = GetLayer())
        emit mouseRelease(event->pos(), layer);
}

double PaintWidget::LayerScale() const
{
    if (layers_.empty())
        return 0;
    const QImage& base = layers_[0].image;
    if (base.width() <= 0 || base.height() <= 0)
        return 0;
    // The smaller ratio keeps the whole page inside the widget: 800 x 300 over a 1000 x 600 page
    // gives min(0.8, 0.5) = 0.5.
    return std::max(
        0.0, std::min(double(width()) / double(base.width()), double(height()) / double(base.height())));
}

void PaintWidget::UpdateLayerRect(const QRect& rect)
{
    const double scale = LayerScale();
    if (rect.isEmpty() || scale <= 0)
        return update();
    // One pixel more on each side for the rounding of a scaled board.
    const QRect target(
        QPoint(int(std::floor(rect.left() * scale)) - 1, int(std::floor(rect.top() * scale)) - 1),
        QPoint(int(std::ceil((rect.right() + 1) * scale)) + 1,
               int(std::ceil((rect.bottom() + 1) * scale)) + 1));
    // A drag asks for a rectangle per move. Given to Qt one by one, they
    // make a region of ever more rectangles, each uniting dearer than the
    // last while the window waits to paint; grown into one rectangle they
    // stay one. A rectangle far from the last one asked (a peer's stroke
    // elsewhere) starts a rectangle of its own, so that the paint does not
    // cover the board between; what was asked before is already Qt's.
    const QRect grown = asked_since_paint_ | target;
    // Two 10 x 10 squares side by side grow to 200 pixels, within 2 * (100 + 100) = 400, and
    // merge. With the second at x = 100 the union is 1100 pixels, so it counts as far.
    const bool far =
        !asked_since_paint_.isEmpty() && Area(grown) > 2 * (Area(asked_since_paint_) + Area(target));
    asked_since_paint_ = far ? target : grown;
    update(asked_since_paint_);
}

void PaintWidget::paintEvent(QPaintEvent* event)
{
    // Cleared before the hook runs, so that a rectangle asked for inside the hook is kept for the
    // next paint.
    asked_since_paint_ = QRect();
    if (before_paint_)
        before_paint_();
    const double scale = LayerScale();
    if (scale <= 0)
        return;
    const QRect target = event->rect();
    const QRect source(QPoint(qRound(target.left() / scale), qRound(target.top() / scale)),
                       QPoint(qRound(target.right() / scale), qRound(target.bottom() / scale)));
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        // Beside a page narrower than the board, what shows behind the board.
        const QWidget* behind = parentWidget() ? parentWidget() : this;
        // The opaque attribute promises Qt that every pixel gets painted, so the area beside the
        // page must be filled here.
        for (const QRect& rect : Uncovered(target, scale))
            painter.fillRect(rect, behind->palette().brush(behind->backgroundRole()));
    }
    for (const BoardLayer& layer : layers_) {
        if (layer.IsVisible() && !layer.image.isNull())
            painter.drawImage(target, layer.image, source);
    }
    // Drawn last, above all layers, with the same source rectangle, so preview pixels have to line
    // up with page pixels.
    if (shape_mode_ && !preview_pixmap_.isNull())
        painter.drawPixmap(target, preview_pixmap_, source);
}

}  // namespace velqo
