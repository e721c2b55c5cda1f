#include "mirolan/board/segment_run.h"

#include <algorithm>

namespace velqo {
namespace {

// Round caps make segment after segment the shape of a polyline with round
// joins, whatever join the pen names (single segments have no joins).
bool DrawsRuns(const QPen& pen)
{
    return pen.capStyle() == Qt::RoundCap && pen.style() == Qt::SolidLine;
}

}  // namespace

void DrawSegmentRuns(QPainter& painter, const QPoint* points, size_t count, size_t first_segment)
{
    if (count < 2)
        return;
    const QPen pen = painter.pen();
    const bool runs = DrawsRuns(pen);
    if (runs && pen.joinStyle() != Qt::RoundJoin) {
        QPen joined = pen;
        joined.setJoinStyle(Qt::RoundJoin);
        painter.setPen(joined);
    }
    size_t at = 0;
    while (at + 1 < count) {
        const size_t segment = first_segment + at;
        const size_t left_in_run = runs ? kRunSegments - segment % kRunSegments : 1;
        const size_t segments = std::min(left_in_run, count - 1 - at);
        if (segments == 1)
            painter.drawLine(points[at], points[at + 1]);
        else
            painter.drawPolyline(points + at, static_cast<int>(segments + 1));
        at += segments;
    }
    if (painter.pen() != pen)
        painter.setPen(pen);
}

}  // namespace velqo
