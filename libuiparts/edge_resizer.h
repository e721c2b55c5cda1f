#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

class QMouseEvent;
class QWidget;

namespace velqo {

// Resizing by the edges and corners and moving by the body, for frameless
// top-level windows. The region under the cursor is tracked while no button
// is held and frozen for the length of a gesture.
class EdgeResizer {
public:
    enum Region {
        kTop = 0,
        kBottom = 1,
        kLeft = 2,
        kRight = 3,
        kTopLeft = 4,
        kBottomLeft = 5,
        kBottomRight = 6,
        kTopRight = 7,
        kBody = 8,
    };
    // Width of the grip bands along the edges, in pixels.
    static constexpr int kBand = 6;

    explicit EdgeResizer(QWidget* window);

    // Region of a cursor over a window whose first and last pixels span
    // global_rect (both ends inside the bands).
    static Region HitTest(const QRect& global_rect, const QPoint& cursor);
    static Qt::CursorShape CursorFor(Region region);
    // The rectangle after dragging the region's edges to the cursor. A left
    // or top edge only moves while the window stays above its minimum size.
    static QRect Resized(Region region, const QRect& global_rect, const QPoint& cursor, const QSize& minimum);

    // Left-button press: starts a gesture in the current region.
    void Press(QMouseEvent* event);
    // Follows the cursor: hit test when idle, resize or move while pressed.
    void Move(QMouseEvent* event);
    // Left-button release; true when the gesture that ended was a move.
    bool Release(QMouseEvent* event);
    // Ends a gesture from outside.
    void EndGesture();

    bool pressed() const { return pressed_; }
    Region region() const { return region_; }
    QPoint DragOffset() const { return drag_offset_; }

private:
    QRect GlobalRect() const;

    QWidget* window_;
    bool pressed_ = false;
    QPoint drag_offset_;
    Region region_ = kBody;
};

}  // namespace velqo
