#pragma once

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSize>

class QPainter;

namespace velqo {

// The eight shadow images of a frameless window and their drawing: corners
// unscaled, edges stretched along the window's sides. The stretched edges
// are kept per length, so repaints at an unchanged size scale nothing.
class ShadowPainter {
public:
    // Image order: left, right, top, bottom, left top, right top,
    // left bottom, right bottom. The edges come first, in Edge order.
    enum Edge { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };
    static constexpr int kBand = 10;

    // Loads the images from the library's resources; one that fails to load
    // stays an empty pixmap and draws nothing.
    ShadowPainter();

    const QList<QPixmap>& Images() const { return images_; }

    // Only windows above 45 x 45 carry the shadow.
    static bool Fits(const QSize& size) { return size.width() > 45 && size.height() > 45; }

    // Draws the shadow band along the edges of a widget of the given size;
    // with a valid area, only the images that reach into it.
    void Draw(QPainter& painter, const QSize& size, const QRect& area = QRect());

    // The edge image stretched to the given length (height for left and
    // right, width for top and bottom), scaled once per length.
    QPixmap ScaledEdge(Edge edge, int length);

private:
    QList<QPixmap> images_;
    QPixmap scaled_[4];
    int scaled_length_[4] = {-1, -1, -1, -1};
};

}  // namespace velqo
