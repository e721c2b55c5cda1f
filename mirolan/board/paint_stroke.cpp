#include "mirolan/board/paint_stroke.h"

#include "libbedrock/time_stamps.h"
#include "mirolan/board/live_painter.h"
#include "mirolan/board/segment_run.h"
#include "mirolan/constants/message_codes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace velqo {
namespace {

// A painter on device, or none when there is nothing to paint on.
std::unique_ptr<QPainter> OpenPainter(QPaintDevice* device, QPainter::RenderHint hint)
{
    if (!device || device->width() <= 0 || device->height() <= 0)
        return nullptr;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(device))
        return nullptr;
    painter->setRenderHint(hint);
    return painter;
}

QPen RoundPen(const QColor& color, qreal width)
{
    return QPen(QBrush(color, Qt::SolidPattern), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Shapes and replayed pen strokes: the pen's colour and width only.
QPen StrokePen(const QPen& pen)
{
    return RoundPen(pen.color(), pen.widthF());
}

// Pixels under the eraser become fully transparent, so the page image of
// the layer below shows through.
QPen EraserPen(const QPen& pen)
{
    return RoundPen(Qt::white, pen.widthF());
}

void UseEraser(QPainter& painter, const QPen& pen)
{
    painter.setPen(EraserPen(pen));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
}

// Live freehand drawing: the context pen itself, or the eraser.
bool IsEraser(const PaintContext& ctx)
{
    return ctx.draw_mode == CODE_ERASER;
}

void UseFreehandPen(QPainter& painter, const PaintContext& ctx)
{
    if (IsEraser(ctx))
        UseEraser(painter, ctx.pen);
    else
        painter.setPen(ctx.pen);
}

// A freehand segment on the live painter, as UseFreehandPen would draw it;
// index: the segment's place in the stroke.
bool QueueFreehandSegment(LivePainter& live, const PaintContext& ctx, size_t index)
{
    const QLine segment(ctx.last_point, ctx.point);
    if (IsEraser(ctx))
        return live.Line(ctx.layer, segment, index, EraserPen(ctx.pen), QPainter::CompositionMode_Clear);
    return live.Line(ctx.layer, segment, index, ctx.pen, QPainter::CompositionMode_SourceOver);
}

// (a + b) / 2 truncated toward zero, without overflowing.
int Middle(int a, int b)
{
    return static_cast<int>((static_cast<int64_t>(a) + b) / 2);
}

void DrawTriangleLines(QPainter& painter, const QPoint& a, const QPoint& b, const QPoint& c)
{
    painter.drawLine(a, b);
    painter.drawLine(b, c);
    painter.drawLine(c, a);
}

}  // namespace

bool IsFreehandMode(const std::string& mode)
{
    return mode == CODE_DRAW || mode == CODE_ERASER;
}

bool IsShapeMode(const std::string& mode)
{
    return mode == CODE_LINE || mode == CODE_ELLIPSE || mode == CODE_RECTANGLE || mode == CODE_TRIANGLE ||
           mode == CODE_RIGHT_TRIANGLE;
}

bool PaintStroke::OnPress(PaintContext* ctx)
{
    if (!ctx)
        return false;
    if (IsFreehandMode(ctx->draw_mode)) {
        if (auto painter = OpenPainter(ctx->layer, QPainter::Antialiasing)) {
            UseFreehandPen(*painter, *ctx);
            painter->drawPoint(ctx->point);
        }
    }
    start_point = ctx->point;
    min_x = max_x = ctx->point.x();
    min_y = max_y = ctx->point.y();
    return AddPoint(ctx->point);
}

void PaintStroke::OnMove(PaintContext* ctx)
{
    OnMove(ctx, nullptr);
}

void PaintStroke::OnMove(PaintContext* ctx, LivePainter* live)
{
    if (!ctx)
        return;
    if (IsFreehandMode(ctx->draw_mode)) {
        const size_t index = points.empty() ? 0 : points.size() - 1;
        if (!live || !QueueFreehandSegment(*live, *ctx, index)) {
            if (auto painter = OpenPainter(ctx->layer, QPainter::Antialiasing)) {
                UseFreehandPen(*painter, *ctx);
                painter->drawLine(ctx->last_point, ctx->point);
            }
        }
    } else if (IsShapeMode(ctx->draw_mode)) {
        DrawShape(ctx, true);
    }
    AddPoint(ctx->point);
    ExtendBounds(ctx->point);
}

void PaintStroke::OnRelease(PaintContext* ctx)
{
    if (!ctx)
        return;
    if (ctx->point == start_point) {
        // Nothing is committed. A shape dragged away and back records its
        // return, so a replay draws nothing either (not the shape to the
        // last move point, which nobody saw on the layer).
        if (IsShapeMode(ctx->draw_mode) && AddPoint(ctx->point))
            ExtendBounds(ctx->point);
        return;
    }
    if (IsShapeMode(ctx->draw_mode)) {
        DrawShape(ctx, false);
        ClearPixmap(ctx->preview_layer);
    }
    AddPoint(ctx->point);
    ExtendBounds(ctx->point);
}

void PaintStroke::DrawShape(PaintContext* ctx, bool preview)
{
    if (!ctx)
        return;
    QPaintDevice* target = ctx->layer;
    if (preview) {
        ClearPixmap(ctx->preview_layer);
        target = ctx->preview_layer;
    }
    const QPoint s = start_point;
    const QPoint e = ctx->point;
    // A shape without extent draws nothing (a pen would leave a dot).
    if (s == e)
        return;
    auto painter = OpenPainter(target, QPainter::Antialiasing);
    if (!painter)
        return;
    painter->setPen(StrokePen(ctx->pen));
    const std::string& mode = ctx->draw_mode;
    if (mode == CODE_LINE) {
        painter->drawLine(s, e);
    } else if (mode == CODE_ELLIPSE) {
        if (ctx->solid)
            painter->setBrush(QBrush(ctx->pen.color(), Qt::SolidPattern));
        painter->drawEllipse(QRectF(QPointF(s), QPointF(e)));
    } else if (mode == CODE_RECTANGLE) {
        if (ctx->solid)
            painter->setBrush(QBrush(ctx->pen.color(), Qt::SolidPattern));
        painter->drawRect(QRect(s, e));
    } else if (mode == CODE_RIGHT_TRIANGLE) {
        // The right angle sits at (s.x, e.y).
        const QPoint corner(s.x(), e.y());
        painter->drawLine(s, corner);
        painter->drawLine(corner, e);
        painter->drawLine(s, e);
    } else if (mode == CODE_TRIANGLE) {
        // The apex stays on the press row, the base on the current row.
        const QPoint apex(Middle(s.x(), e.x()), s.y());
        DrawTriangleLines(*painter, apex, QPoint(s.x(), e.y()), e);
    }
}

void PaintStroke::Redraw(QImage* layer)
{
    if (!layer || points.empty())
        return;
    context.layer = layer;
    const std::string& mode = context.draw_mode;
    if (IsFreehandMode(mode)) {
        RedrawFreehand(layer);
    } else if (IsShapeMode(mode)) {
        start_point = points.front();
        context.point = points.back();
        DrawShape(&context, false);
    } else if (mode == CODE_TEXT) {
        RedrawText(layer);
    }
}

bool PaintStroke::DrawnAsReplayed(const PaintContext& release, size_t points_before_release) const
{
    const std::string& mode = context.draw_mode;
    if (release.draw_mode != mode || release.pen != context.pen || release.solid != context.solid)
        return false;
    if (IsFreehandMode(mode)) {
        // Live segments take the context pen, replayed ones the stroke pen;
        // a release point that was not dragged to is replayed but not drawn.
        return (mode == CODE_ERASER || context.pen == StrokePen(context.pen)) &&
               points.size() == points_before_release;
    }
    // Shapes are drawn whole at the release, between the same two points;
    // text is not committed by a drag.
    return mode != CODE_TEXT;
}

QRect PaintStroke::PaintedRect() const
{
    if (points.empty() || context.draw_mode == CODE_TEXT)
        return QRect();
    QRect rect = SegmentRect(points.front(), points.front(), context.pen.widthF());
    for (const QPoint& point : points)
        rect |= SegmentRect(point, point, context.pen.widthF());
    return rect;
}

QRect SegmentRect(QPoint a, QPoint b, qreal pen_width)
{
    // Half the width for round caps, and room for antialiased edges.
    const int margin = int(std::ceil(std::max<qreal>(pen_width, 0))) + 2;
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
        .adjusted(-margin, -margin, margin, margin);
}

void PaintStroke::RedrawFreehand(QImage* layer)
{
    auto painter = OpenPainter(layer, QPainter::Antialiasing);
    if (!painter)
        return;
    if (context.draw_mode == CODE_ERASER)
        UseEraser(*painter, context.pen);
    else
        painter->setPen(StrokePen(context.pen));
    painter->drawPoint(points.front());
    DrawSegmentRuns(*painter, points.data(), points.size());
}

void PaintStroke::RedrawText(QImage* layer)
{
    const QPoint first = points.front();
    const QPoint last = points.back();
    const QRectF rect(first.x(), first.y(), qreal(last.x()) - first.x(), qreal(last.y()) - first.y());
    DrawText(layer, text, rect, context, true);
}

void PaintStroke::DrawText(QPaintDevice* device, QString value, QRectF rect, PaintContext ctx, bool redraw)
{
    if (!redraw) {
        const int64_t now = static_cast<int64_t>(getCurrentMillisecondTime());
        points.emplace_back(static_cast<int>(rect.x()), static_cast<int>(rect.y()));
        point_times.push_back(now);
        points.emplace_back(static_cast<int>(rect.x() + rect.width()),
                            static_cast<int>(rect.y() + rect.height()));
        point_times.push_back(now);
        text = value;
    }
    auto painter = OpenPainter(device, QPainter::TextAntialiasing);
    if (!painter)
        return;
    painter->setFont(ctx.font);
    painter->setPen(ctx.pen);
    // No alignment and no wrapping: lines break only where the text does.
    // No mnemonics either: an ampersand is shown as typed.
    painter->drawText(rect, 0, value);
}

bool PaintStroke::AddPoint(const QPoint& point)
{
    const int64_t now = static_cast<int64_t>(getCurrentMillisecondTime());
    if (!points.empty() && points.back() == point)
        return false;
    points.push_back(point);
    point_times.push_back(now);
    return true;
}

void PaintStroke::SetContext(const PaintContext& ctx)
{
    context = ctx;
}

QString PaintStroke::GetText() const
{
    return text;
}

void PaintStroke::SetText(QString value)
{
    text = std::move(value);
}

std::vector<QPoint> PaintStroke::GetPoints() const
{
    return points;
}

void PaintStroke::SetPoints(std::vector<QPoint> value)
{
    points = std::move(value);
}

std::vector<int64_t> PaintStroke::GetPointTimes() const
{
    return point_times;
}

void PaintStroke::SetPointTimes(std::vector<int64_t> value)
{
    point_times = std::move(value);
}

void PaintStroke::ExtendBounds(QPoint point)
{
    if (point.x() < min_x)
        min_x = point.x();
    if (point.y() < min_y)
        min_y = point.y();
    if (point.x() > max_x)
        max_x = point.x();
    if (point.y() > max_y)
        max_y = point.y();
}

void PaintStroke::ClearPixmap(QPixmap* pixmap)
{
    if (pixmap && !pixmap->isNull())
        pixmap->fill(Qt::transparent);
}

void PaintStroke::DrawContextIsoscelesTriangle(PaintContext* ctx)
{
    if (!ctx)
        return;
    auto painter = OpenPainter(ctx->layer, QPainter::Antialiasing);
    if (!painter)
        return;
    painter->setPen(StrokePen(ctx->pen));
    const QPoint s = ctx->last_point;
    const QPoint e = ctx->point;
    DrawTriangleLines(*painter, QPoint(Middle(s.x(), e.x()), s.y()), QPoint(s.x(), e.y()), e);
}

void PaintStroke::DrawContextRightTriangle(PaintContext* ctx)
{
    if (!ctx)
        return;
    auto painter = OpenPainter(ctx->layer, QPainter::Antialiasing);
    if (!painter)
        return;
    painter->setPen(StrokePen(ctx->pen));
    const QPoint corner(ctx->last_point.x(), ctx->point.y());
    painter->drawLine(ctx->last_point, corner);
    painter->drawLine(corner, ctx->point);
}

}  // namespace velqo
