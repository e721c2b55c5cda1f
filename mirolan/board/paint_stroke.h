// One whiteboard stroke: its input points with their times, bounding box,
// anchor point, text and drawing context. It draws itself incrementally
// while dragged (press, move, release) and in one pass when replayed.
#pragma once

#include "mirolan/board/paint_context.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

namespace velqo {

class LivePainter;

class PaintStroke {
public:
    PaintStroke() = default;

    // Begins the stroke at ctx->point; returns the result of AddPoint.
    bool OnPress(PaintContext* ctx);
    void OnMove(PaintContext* ctx);
    // The same, a freehand segment queued on live (which keeps a painter
    // open on ctx->layer) when one is given.
    void OnMove(PaintContext* ctx, LivePainter* live);
    void OnRelease(PaintContext* ctx);
    // The shape of ctx->draw_mode between start_point and ctx->point, on the
    // preview surface (cleared first) or on ctx->layer.
    void DrawShape(PaintContext* ctx, bool preview);
    // Replays the whole stroke onto layer; nothing for a null layer or a
    // stroke without points.
    void Redraw(QImage* layer);
    // Whether the drag that ended with OnRelease(release) left on the layer
    // exactly what Redraw draws: the same pen and mode throughout, and no
    // point added at the release that the drag did not draw.
    bool DrawnAsReplayed(const PaintContext& release, size_t points_before_release) const;
    // What Redraw may change on the layer; empty where that is not known in
    // advance (text wraps inside its box), which means the whole layer.
    QRect PaintedRect() const;
    // Draws a text stroke; unless redraw, also records the rectangle's two
    // corners and the text.
    void DrawText(QPaintDevice* device, QString text, QRectF rect, PaintContext context, bool redraw);
    // Appends point with the current time unless it repeats the last point.
    bool AddPoint(const QPoint& point);
    void SetContext(const PaintContext& ctx);

    QString GetText() const;
    void SetText(QString value);
    std::vector<QPoint> GetPoints() const;
    // Replaces the points; times and bounding box stay as they are.
    void SetPoints(std::vector<QPoint> value);
    std::vector<int64_t> GetPointTimes() const;
    void SetPointTimes(std::vector<int64_t> value);

    // The bounding-box rule for one point.
    void ExtendBounds(QPoint point);
    static void ClearPixmap(QPixmap* pixmap);
    // Triangles with ctx->last_point in place of the start point, on ctx->layer.
    void DrawContextIsoscelesTriangle(PaintContext* ctx);
    void DrawContextRightTriangle(PaintContext* ctx);

    // Inclusive bounding box of the input points.
    int32_t min_x = 0;
    int32_t max_x = 0;
    int32_t min_y = 0;
    int32_t max_y = 0;
    // Never two equal points in a row.
    std::vector<QPoint> points;
    // Wall-clock milliseconds of each point drawn here; empty for strokes
    // whose points were set whole.
    std::vector<int64_t> point_times;
    PaintContext context;
    // The press point: fixed corner or end of a shape.
    QPoint start_point;
    QString text;

private:
    void RedrawFreehand(QImage* layer);
    void RedrawText(QImage* layer);
};

// The pixels a pen of that width may touch between a and b.
QRect SegmentRect(QPoint a, QPoint b, qreal pen_width);

// The eight draw modes fall into these families.
bool IsFreehandMode(const std::string& mode);
bool IsShapeMode(const std::string& mode);

}  // namespace velqo
