// Small pixel helpers shared by the whiteboard tests.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

namespace velqo {
namespace test {

inline QImage BlankLayer(int width, int height, QColor fill = Qt::transparent)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

inline int AlphaAt(const QImage& image, const QPoint& point)
{
    return qAlpha(image.pixel(point));
}

inline bool IsBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

// Pixels that differ between two images of the same size.
inline int DifferingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
        }
    }
    return count;
}

// Whether any pixel within radius of point has some alpha.
inline bool InkNear(const QImage& image, const QPoint& point, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = point + QPoint(dx, dy);
            if (image.rect().contains(p) && qAlpha(image.pixel(p)) > 0)
                return true;
        }
    }
    return false;
}

}  // namespace test
}  // namespace velqo
