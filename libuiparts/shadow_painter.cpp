#include "libuiparts/shadow_painter.h"

#include <QPainter>
#include <QRectF>

namespace velqo {

namespace {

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
    if (scaled_length_[edge] != length) {
        const bool vertical = edge == kLeft || edge == kRight;
        const QSize size = vertical ? QSize(kBand, length) : QSize(length, kBand);
        scaled_[edge] = images_.at(edge).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        scaled_length_[edge] = length;
    }
    return scaled_[edge];
}

void ShadowPainter::Draw(QPainter& painter, const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    DrawWhole(painter, QRectF(0, 0, kBand, kBand), images_.at(kLeftTop));
    DrawWhole(painter, QRectF(w - kBand, 0, kBand, kBand), images_.at(kRightTop));
    DrawWhole(painter, QRectF(0, h - kBand, kBand, kBand), images_.at(kLeftBottom));
    DrawWhole(painter, QRectF(w - kBand, h - kBand, kBand, kBand), images_.at(kRightBottom));

    const int side = h - 2 * kBand;
    const int span = w - 2 * kBand;
    DrawWhole(painter, QRectF(0, kBand, kBand, side), ScaledEdge(kLeft, side));
    DrawWhole(painter, QRectF(w - kBand, kBand, kBand, side), ScaledEdge(kRight, side));
    DrawWhole(painter, QRectF(kBand, 0, span, kBand), ScaledEdge(kTop, span));
    DrawWhole(painter, QRectF(kBand, h - kBand, span, kBand), ScaledEdge(kBottom, span));
}

}  // namespace velqo
