// A freehand stroke's segments drawn in runs. Each run of up to
// kRunSegments joined segments, counted from the stroke's first point, is
// one polyline: with a round cap (and a round join, which single segments
// never show) the pen covers the same shape as segment by segment, stroked
// once instead of with a cap's curve at every point, and the antialiased
// rims are not blended twice where two segments meet. The live drawing and the replay of a
// stroke draw the same runs, so that they leave the same pixels. Pens of
// other caps draw segment by segment.
#pragma once

#include <QPainter>
#include <QPoint>

#include <cstddef>

namespace velqo {

// Longer runs fill a larger, self-crossing outline and cost more again.
inline constexpr size_t kRunSegments = 8;

// The run that segment `index` (from point index to point index + 1)
// belongs to.
inline size_t RunOf(size_t index)
{
    return index / kRunSegments;
}

// Points p[0] .. p[count - 1], the segments first_segment onward of a
// stroke, joined with the painter's pen, run by run.
void DrawSegmentRuns(QPainter& painter, const QPoint* points, size_t count, size_t first_segment = 0);

}  // namespace velqo
