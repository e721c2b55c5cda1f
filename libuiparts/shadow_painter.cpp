/*
 * Frames a widget with eight pictures, each drawn into a band kBand wide: first the four corners,
 * then the four sides between them. Draw works out every target rectangle from the widget's size
 * and skips the pictures that the repaint area does not touch. Sides go through ScaledEdge, which
 * remembers one stretched picture per side in the painter object.
 */
#include "libuiparts/shadow_painter.h"

#include <QPainter>
#include <QRectF>

namespace velqo {

namespace {

// The order is fixed: images_ is filled from this list and then indexed with Edge (0 to 3) and
// Corner (4 to 7).
const char* const kImagePaths[] = {
    ":/shadow/shadow_left",        ":/shadow/shadow_right",        ":/shadow/shadow_top",
    ":/shadow/shadow_bottom",      ":/shadow/shadow_left_top",     ":/shadow/shadow_right_top",
    ":/shadow/shadow_left_bottom", ":/shadow/shadow_right_bottom",
};

enum Corner { kLeftTop = 4, kRightTop = 5, kLeftBottom = 6, kRightBottom = 7 };

void DrawWhole(QPainter& painter, const QRectF& target, const QPixmap& image)
{
    painter.drawPixmap(target, image, QRectF(image.rect()));
}

}  // namespace

ShadowPainter::ShadowPainter()
{
    for (const char* path : kImagePaths)
        images_.append(QPixmap(QString::fromLatin1(path)));
}

QPixmap ShadowPainter::ScaledEdge(Edge edge, int length)
{
    // The stored length starts at -1, so the first real length always scales. Only the latest
    // length is kept, so drawing two sizes in turn scales each time.
    if (scaled_length_[edge] != length) {
        const bool vertical = edge == kLeft || edge == kRight;
        const QSize size = vertical ? QSize(kBand, length) : QSize(length, kBand);
        scaled_[edge] = images_.at(edge).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        scaled_length_[edge] = length;
    }
    return scaled_[edge];
}

void ShadowPainter::Draw(QPainter& painter, const QSize& size, const QRect& area)
{
    const int w = size.width();
    const int h = size.height();
    // A default QRect is invalid and therefore means "draw everything".
    const auto reaches = [&](const QRect& target) { return !area.isValid() || area.intersects(target); };
    const QRect corners[] = {{0, 0, kBand, kBand},
                             {w - kBand, 0, kBand, kBand},
                             {0, h - kBand, kBand, kBand},
                             {w - kBand, h - kBand, kBand, kBand}};
    for (int corner = kLeftTop; corner <= kRightBottom; ++corner) {
        const QRect& target = corners[corner - kLeftTop];
        if (reaches(target))
            DrawWhole(painter, target, images_.at(corner));
    }
    // The corners take kBand at each end: a height of 300 leaves a side of 280.
    const int side = h - 2 * kBand;
    const int span = w - 2 * kBand;
    const struct {
        Edge edge;
        QRect target;
        int length;
    } edges[] = {{kLeft, {0, kBand, kBand, side}, side},
                 {kRight, {w - kBand, kBand, kBand, side}, side},
                 {kTop, {kBand, 0, span, kBand}, span},
                 {kBottom, {kBand, h - kBand, span, kBand}, span}};
    // The area test comes before ScaledEdge, so a repaint that misses a side never scales its
    // picture.
    for (const auto& e : edges) {
        if (reaches(e.target))
            DrawWhole(painter, e.target, ScaledEdge(e.edge, e.length));
    }
}

}  // namespace velqo
