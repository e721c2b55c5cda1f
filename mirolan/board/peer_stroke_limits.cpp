/*
 * Forces the numbers of a received colour and stroke into fixed ranges, editing the stroke in
 * place instead of rejecting it.
 */
#include "mirolan/board/peer_stroke_limits.h"

#include "mirolan/board/paint_stroke.h"

#include <QtGlobal>

#include <cmath>

namespace velqo {

QColor PeerColor(int red, int green, int blue)
{
    return QColor(qBound(0, red, 255), qBound(0, green, 255), qBound(0, blue, 255));
}

void ClampPeerStroke(PaintStroke& stroke)
{
    QPen& pen = stroke.context.pen;
    const qreal width = pen.widthF();
    // NaN fails both range comparisons, so it has to be caught by isfinite; infinity also gets the
    // minimum, not the maximum. A width such as 2.5 is left alone.
    if (!std::isfinite(width) || width < kMinPeerPenWidth)
        pen.setWidth(kMinPeerPenWidth);
    else if (width > kMaxPeerPenWidth)
        pen.setWidth(kMaxPeerPenWidth);
    if (!pen.color().isValid())
        pen.setColor(Qt::black);

    QFont& font = stroke.context.font;
    // -1 means the font is sized in points, as a default font is.
    if (font.pixelSize() != -1)
        font.setPixelSize(qBound(kMinPeerFontPixelSize, font.pixelSize(), kMaxPeerFontPixelSize));

    // Cut before the loop below, so that it visits at most kMaxPeerStrokePoints points.
    if (stroke.points.size() > kMaxPeerStrokePoints)
        stroke.points.resize(kMaxPeerStrokePoints);
    if (stroke.point_times.size() > kMaxPeerStrokePoints)
        stroke.point_times.resize(kMaxPeerStrokePoints);
    for (QPoint& point : stroke.points) {
        point.setX(qBound(-kMaxPeerCoordinate, point.x(), kMaxPeerCoordinate));
        point.setY(qBound(-kMaxPeerCoordinate, point.y(), kMaxPeerCoordinate));
    }
}

}  // namespace velqo
