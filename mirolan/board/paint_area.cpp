#include "mirolan/board/paint_area.h"

#include "mirolan/board/page_image.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/board/peer_stroke_limits.h"
#include "mirolan/constants/message_codes.h"

#include <glog/logging.h>

#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velqo {
namespace {

// An opaque page is kept without alpha: each paint of the board then copies
// it instead of blending it.
QImage::Format PageFormat(bool alpha)
{
    return alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

QImage FilledImage(int width, int height, const QColor& colour)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, PageFormat(colour.alpha() < 255));
    if (!image.isNull())
        image.fill(colour);
    return image;
}

// Own strokes copy: points, times, text and context; the bounding box and
// the start point stay zero.
PaintStrokePtr CopyOfStroke(const PaintStroke& stroke)
{
    auto copy = std::make_shared<PaintStroke>();
    copy->SetPoints(stroke.GetPoints());
    copy->SetPointTimes(stroke.GetPointTimes());
    copy->SetText(stroke.GetText());
    copy->SetContext(stroke.context);
    return copy;
}

}  // namespace

PaintArea::PaintArea(QWidget* parent)
    : QScrollArea(parent),
      pen_(QBrush(Qt::black), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
      brush_(QColor(255, 255, 255, 0), Qt::SolidPattern),
      draw_mode_(CODE_DRAW)
{
    RegisterDrawPenParam();
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Light);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The area the window gives the board is larger than the board drawn
    // on (its ratio is fixed, a page may be narrower): what lies around the
    // board takes no stroke, so it must not look like board.
    QPalette around = viewport()->palette();
    around.setColor(viewport()->backgroundRole(), OffBoardColour());
    viewport()->setPalette(around);
    paint_widget_ = new PaintWidget();
    setWidget(paint_widget_);
    // The drag's queued segments are on the layer before it is shown.
    paint_widget_->SetBeforePaint([this] { live_painter_.Flush(); });
    connect(paint_widget_, &PaintWidget::mousePress, this,
            qOverload<QPoint, QPoint, QImage*>(&PaintArea::MousePressEvent));
    connect(paint_widget_, &PaintWidget::mouseMove, this,
            qOverload<QPoint, QImage*>(&PaintArea::MouseMoveEvent));
    connect(paint_widget_, &PaintWidget::mouseRelease, this,
            qOverload<QPoint, QImage*>(&PaintArea::MouseReleaseEvent));
}

void PaintArea::SetDrawPenParam(const DrawPenParam& param)
{
    pen_ = param.pen;
    draw_mode_ = param.drawMode;
    solid_ = param.solid;
}

void PaintArea::SetPaintContext(const PaintContext& ctx)
{
    pen_ = ctx.pen;
    draw_mode_ = ctx.draw_mode;
}

void PaintArea::ChangeDrawMode(std::string code)
{
    draw_mode_ = std::move(code);
}

void PaintArea::SetShapeMode(bool on)
{
    paint_widget_->SetShapeMode(on);
}

void PaintArea::SetPenCursor(QString icon)
{
    paint_widget_->SetPenCursor(std::move(icon));
}

void PaintArea::AddOtherDraw(PaintStrokePtr stroke)
{
    if (!stroke)
        return;
    ClampPeerStroke(*stroke);
    other_draws_.push_back(std::move(stroke));
}

void PaintArea::AddSelfDraw(PaintStrokePtr stroke)
{
    if (!stroke)
        return;
    // A page's strokes may have come from a peer's board state.
    ClampPeerStroke(*stroke);
    self_draws_.push_back(std::move(stroke));
}

std::vector<PaintStrokePtr> PaintArea::GetSelfDraws() const
{
    return self_draws_;
}

std::vector<PaintStrokePtr> PaintArea::GetOtherDraws() const
{
    return other_draws_;
}

PaintStrokePtr PaintArea::GetLastSelfDraw() const
{
    return self_draws_.empty() ? nullptr : self_draws_.back();
}

PaintStrokePtr PaintArea::GetLastOtherDraw() const
{
    return other_draws_.empty() ? nullptr : other_draws_.back();
}

void PaintArea::AddTextDraw(QString text, QRectF rect, DrawPenParam param)
{
    PaintContext ctx = CreatePaintContext(QPoint(0, 0), nullptr);
    ctx.font = param.font;
    ctx.pen = param.pen;
    AddTextDraw(std::move(text), rect, std::move(ctx));
}

void PaintArea::AddTextDraw(QString text, QRectF rect, PaintContext ctx)
{
    ctx.font.setFamily(QString::fromLatin1(kBoardTextFamily));
    // Whatever the tool is by now, what is committed here is text.
    ctx.draw_mode = CODE_TEXT;
    // A text-mode press leaves a stroke waiting, but a click commit uses it
    // up: the tool bar's commit on a tool change then finds none, and the
    // typed text must not be lost.
    if (!current_draw_pen_)
        current_draw_pen_ = std::make_shared<PaintStroke>();
    current_draw_pen_->DrawText(Layer(), std::move(text), rect, ctx, false);
    replay_.LayerTouched();
    current_draw_pen_->SetContext(ctx);
    self_draws_.push_back(current_draw_pen_);
    RepaintLayers();
    current_draw_pen_.reset();
}

void PaintArea::SetCurrentDrawYRange(int top, int bottom)
{
    if (!current_draw_pen_)
        return;
    current_draw_pen_->min_y = top;
    current_draw_pen_->max_y = bottom;
}

void PaintArea::SetBoardSize(int width, int height)
{
    board_width_ = draw_width_ = width;
    board_height_ = draw_height_ = height;
    ResetBoardLayer(Qt::white);
}

void PaintArea::ResetBoardLayer(QColor colour)
{
    const QImage base = FilledImage(board_width_, board_height_, colour);
    KeepLayer();
    paint_widget_->SetLayer(base, board_width_, board_height_);
    replay_.LayerFresh(Layer());
    emit SigBoardSizeChanged(draw_width_, draw_height_);
}

bool PaintArea::LoadBoardImage(QString path)
{
    QImage image = ReadPageImage(path);
    LOG(INFO) << "loadImage " << path.toStdString() << " success " << !image.isNull();
    if (image.isNull())
        return false;
    image = image.convertToFormat(PageFormat(image.hasAlphaChannel()));
    KeepLayer();
    // A board without a width shows the picture as it is.
    if (image.width() < board_width_ || board_width_ <= 0) {
        draw_width_ = image.width();
        draw_height_ = image.height();
        paint_widget_->SetLayer(image, draw_width_, draw_height_);
    } else {
        const float factor = float(board_width_) / float(image.width());
        const int width = std::max(1, int(float(image.width()) * factor));
        const int height = std::max(1, int(float(image.height()) * factor));
        board_image_ = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        paint_widget_->SetLayer(board_image_, width, height);
        draw_width_ = width;
        draw_height_ = height;
    }
    replay_.LayerFresh(Layer());
    emit SigBoardSizeChanged(draw_width_, draw_height_);
    return Layer() != nullptr;
}

int PaintArea::GetDrawWidth() const
{
    return draw_width_;
}

int PaintArea::GetDrawHeight() const
{
    return draw_height_;
}

QPoint PaintArea::GetLastPoint() const
{
    return last_point_;
}

PaintWidget* PaintArea::GetPaintWidget() const
{
    return paint_widget_;
}

QPixmap PaintArea::GetBoardPixmap() const
{
    return paint_widget_->grab(QRect(QPoint(0, 0), paint_widget_->size()));
}

float PaintArea::GetScrollPercent() const
{
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() == 0)
        return -1;
    return float(bar->value()) / float(bar->maximum());
}

void PaintArea::SetScrollPercent(float percent)
{
    QScrollBar* bar = verticalScrollBar();
    // The percentage may come from a peer.
    if (bar->maximum() <= 0 || !std::isfinite(percent))
        return;
    const int target = int(float(bar->maximum()) * std::clamp(percent, 0.0f, 1.0f));
    if (target != bar->value()) {
        bar->setValue(target);
        RepaintLayers();
    }
}

bool PaintArea::HasVerticalScroll() const
{
    return verticalScrollBar()->maximum() > 0;
}

PaintContext PaintArea::CreatePaintContext(const QPoint& point, QImage* layer) const
{
    PaintContext ctx;
    FillPaintContext(&ctx, point, layer);
    return ctx;
}

void PaintArea::FillPaintContext(PaintContext* ctx, const QPoint& point, QImage* layer) const
{
    ctx->brush = brush_;
    ctx->point = point;
    ctx->pen = pen_;
    ctx->last_point = last_point_;
    ctx->layer = layer;
    ctx->preview_layer = paint_widget_->GetPreviewPixmap();
    ctx->draw_mode = draw_mode_;
    ctx->solid = solid_;
}

QPoint PaintArea::ScalePoint(const QPoint& point) const
{
    const double factor = 100.0 / double(zoom_percent_ > 0 ? zoom_percent_ : 100);
    return QPoint(qRound(point.x() * factor), qRound(point.y() * factor));
}

void PaintArea::ResetPen()
{
    pen_ = QPen(QBrush(Qt::black), 3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
}

void PaintArea::SetPen(QPen pen)
{
    pen_ = std::move(pen);
}

void PaintArea::SetMouseEnabled(bool enabled)
{
    paint_widget_->SetMouseEnabled(enabled);
}

void PaintArea::SetBaseLayerVisible(bool visible)
{
    paint_widget_->SetBaseLayerVisible(visible);
}

void PaintArea::MousePressEvent(QPoint point)
{
    MousePressEvent(point, paint_widget_->mapToGlobal(point), Layer());
}

void PaintArea::MouseMoveEvent(QPoint point)
{
    // Not through Layer(): a drag's moves keep its painter open.
    MouseMoveEvent(point, paint_widget_->GetLayer());
}

void PaintArea::MouseReleaseEvent(QPoint point)
{
    MouseReleaseEvent(point, Layer());
}

void PaintArea::SetPenColor(QColor color)
{
    pen_.setColor(color);
}

void PaintArea::SetPenWidth(int width)
{
    pen_.setWidth(width);
}

void PaintArea::ClearAllDraw()
{
    ++draws_changed_;
    self_draws_.clear();
    other_draws_.clear();
    filed_copy_.reset();
    FreshLayer();
    RepaintLayers();
}

void PaintArea::ClearOtherDraw()
{
    ++draws_changed_;
    other_draws_.clear();
    FreshLayer();
    // The part already drawn of a drag in progress must survive the reset.
    if (mouse_pressed_ && current_draw_pen_)
        FileInProgressCopy();
    RenderDrawBoard();
}

void PaintArea::ClearSelfDraw()
{
    ++draws_changed_;
    self_draws_.clear();
    filed_copy_.reset();
    FreshLayer();
    if (QImage* layer = Layer()) {
        ReplayOnto(layer);
        RepaintLayers();
    }
}

void PaintArea::ClearPreDraw()
{
    ClearAllDraw();
    current_draw_pen_.reset();
}

void PaintArea::RenderDrawBoard()
{
    QImage* layer = Layer();
    if (!layer)
        return;
    ReplayOnto(layer);
    RepaintLayers();
}

void PaintArea::OtherDrawBoard()
{
    QImage* layer = Layer();
    if (!layer || other_draws_.empty())
        return;
    const bool appended = replay_.Holds(self_draws_, other_draws_, 1, layer, draws_changed_);
    // The own strokes alone, for a clear of the received ones.
    if (appended && other_draws_.size() == 1)
        replay_.Keep(layer);
    other_draws_.back()->Redraw(layer);
    if (appended)
        replay_.StrokeAppended(other_draws_.back(), layer);
    else
        replay_.LayerTouched();
    paint_widget_->UpdateLayerRect(other_draws_.back()->PaintedRect());
}

void PaintArea::SelfDrawBoard()
{
    QImage* layer = Layer();
    if (!layer || self_draws_.empty())
        return;
    const bool appended =
        other_draws_.empty() && replay_.Holds(self_draws_, other_draws_, 1, layer, draws_changed_);
    self_draws_.back()->Redraw(layer);
    if (appended)
        replay_.StrokeAppended(self_draws_.back(), layer);
    else
        replay_.LayerTouched();
    paint_widget_->UpdateLayerRect(self_draws_.back()->PaintedRect());
}

void PaintArea::SetMouseStatusFlag(bool flag)
{
    mouse_pressed_ = flag;
}

bool PaintArea::GetMouseStatusFlag()
{
    return mouse_pressed_;
}

void PaintArea::MousePressEvent(QPoint point, QPoint gpoint, QImage* layer)
{
    live_painter_.Close();
    live_painter_.BeginStroke();
    filed_copy_.reset();
    if (draw_mode_ != CODE_TEXT) {
        mouse_pressed_ = true;
        last_point_ = point;
        PaintContext ctx = CreatePaintContext(last_point_, layer);
        current_draw_pen_ = std::make_shared<PaintStroke>();
        current_draw_pen_->SetContext(ctx);
        // An own stroke lies under the received ones in a replay: only on a
        // board without them can the live drawing stay a replay.
        replay_.Suspend(other_draws_.empty() &&
                        replay_.Holds(self_draws_, other_draws_, 0, layer, draws_changed_));
        drag_repeated_ = false;
        current_draw_pen_->OnPress(&ctx);
        // A freehand press draws a dot; a shape draws nothing before it moves.
        if (IsFreehandMode(ctx.draw_mode))
            paint_widget_->UpdateLayerRect(SegmentRect(point, point, ctx.pen.widthF()));
        else
            RepaintLayers();
        return;
    }
    // The stroke waits for the text of the box the tool bar opens here.
    current_draw_pen_ = std::make_shared<PaintStroke>();
    emit sigMoveWindow(point, gpoint);
    LOG(INFO) << "kDrawText press";
}

void PaintArea::MouseMoveEvent(QPoint point, QImage* layer)
{
    if (!mouse_pressed_ || draw_mode_ == CODE_TEXT || !current_draw_pen_)
        return;
    // One context for every move: a mouse move is frequent enough that
    // building a context each time shows.
    PaintContext& ctx = move_context_;
    FillPaintContext(&ctx, point, layer);
    replay_.DrawnLive();
    drag_repeated_ = drag_repeated_ || point == last_point_;
    // The layer is drawn on by nothing else until the drag ends or another
    // operation closes the painter.
    current_draw_pen_->OnMove(&ctx, IsFreehandMode(ctx.draw_mode) ? &live_painter_ : nullptr);
    // A freehand segment changes only its own rectangle; a shape's preview
    // may shrink, so the whole board.
    if (IsFreehandMode(draw_mode_))
        paint_widget_->UpdateLayerRect(SegmentRect(last_point_, point, ctx.pen.widthF()));
    else
        RepaintLayers();
    last_point_ = point;
}

void PaintArea::MouseReleaseEvent(QPoint point, QImage* layer)
{
    if (!mouse_pressed_)
        return;
    if (draw_mode_ == CODE_TEXT) {
        LOG(INFO) << "kDrawText release";
        return;
    }
    mouse_pressed_ = false;
    last_point_ = point;
    PaintContext ctx = CreatePaintContext(last_point_, layer);
    // A freehand release adds its point without drawing: the last moves'
    // queued segments may reach the layer after the stroke has left for the
    // other members. A shape is drawn at the release, by a painter of its
    // own.
    const bool freehand = IsFreehandMode(ctx.draw_mode);
    if (!freehand)
        live_painter_.Close();
    // Empty: the whole board. A freehand stroke changed only its own
    // rectangle; a shape's preview may have covered more. The whole board
    // would be drawn and sent to the screen just as the stroke leaves for
    // the other members, taking the processor their copy needs.
    QRect changed;
    const PaintStrokePtr released = current_draw_pen_;
    const size_t points_before = released ? released->points.size() : 0;
    if (released) {
        released->OnRelease(&ctx);
        if (freehand)
            changed = released->PaintedRect();
        FileFinishedStroke(released);
    }
    current_draw_pen_.reset();
    // Once a stroke: at information level it would cost more than filing it.
    VLOG(1) << "current_draw_pen_ " << static_cast<const void*>(current_draw_pen_.get());
    const QPointer<PaintArea> self(this);
    emit sigMouseUp();
    if (!self)
        return;
    live_painter_.Close();
    if (released)
        EndLiveDrawing(released, ctx, points_before);
    else
        replay_.LayerTouched();
    paint_widget_->UpdateLayerRect(changed);
}

void PaintArea::wheelEvent(QWheelEvent* event)
{
    const QScrollBar* bar = verticalScrollBar();
    if (bar->value() != wheel_position_ && bar->maximum() > 0) {
        wheel_position_ = bar->value();
        emit SigWheelEvent(wheel_position_, bar->maximum());
    }
    QScrollArea::wheelEvent(event);
    if (bar->maximum() > 0)
        RepaintLayers();
}

QImage* PaintArea::Layer()
{
    // Everything but a drag's moves reaches the layer through here.
    live_painter_.Close();
    return paint_widget_->GetLayer();
}

void PaintArea::KeepLayer()
{
    replay_.Keep(Layer());
}

void PaintArea::FreshLayer()
{
    KeepLayer();
    paint_widget_->ResetLayer(draw_width_, draw_height_);
    replay_.LayerFresh(Layer());
}

void PaintArea::ReplayOnto(QImage* layer)
{
    StrokeSequence order = self_draws_;
    order.insert(order.end(), other_draws_.begin(), other_draws_.end());
    const bool fresh = replay_.IsFresh(layer);
    const size_t kept = fresh ? replay_.Restore(order, layer) : 0;
    for (size_t i = kept; i < order.size(); ++i)
        order[i]->Redraw(layer);
    // Drawn over what was there, the layer is no replay of its own.
    if (fresh)
        replay_.LayerHolds(order, layer);
    else
        replay_.LayerTouched();
}

void PaintArea::EndLiveDrawing(const PaintStrokePtr& stroke, const PaintContext& release,
                               size_t points_before)
{
    // Filed in place of an earlier copy, the stroke is not the last one.
    const bool last = !self_draws_.empty() && self_draws_.back() == stroke && other_draws_.empty();
    if (last && !drag_repeated_ && !live_painter_.RunSplit() &&
        stroke->DrawnAsReplayed(release, points_before))
        replay_.Resume(stroke, Layer());
    else
        replay_.LayerTouched();
}

void PaintArea::RepaintLayers()
{
    paint_widget_->update();
}

void PaintArea::FileInProgressCopy()
{
    PaintStrokePtr copy = CopyOfStroke(*current_draw_pen_);
    if (PaintStrokePtr* earlier = FiledCopy())
        *earlier = copy;
    else
        self_draws_.push_back(copy);
    filed_copy_ = copy;
}

PaintStrokePtr* PaintArea::FiledCopy()
{
    if (!filed_copy_)
        return nullptr;
    // Filed during the drag, it lies at the end unless strokes came after.
    const auto found = std::find(self_draws_.rbegin(), self_draws_.rend(), filed_copy_);
    if (found == self_draws_.rend())
        return nullptr;
    ++draws_changed_;
    return &*found;
}

void PaintArea::FileFinishedStroke(PaintStrokePtr stroke)
{
    if (PaintStrokePtr* copy = FiledCopy())
        *copy = std::move(stroke);
    else
        self_draws_.push_back(std::move(stroke));
    filed_copy_.reset();
}

}  // namespace velqo
