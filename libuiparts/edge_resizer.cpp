/*
 * Turns a window's mouse events into resizing and moving. While nothing is pressed, Move hit-tests
 * the cursor and stores the region; Press keeps that region for the gesture, further Move calls
 * apply it to the window, and Release or EndGesture finishes. The static functions do the geometry
 * in global coordinates and leave the window alone. Qt sends moves without a held button only to
 * widgets with mouse tracking on, and the hit test depends on those.
 */
#include "libuiparts/edge_resizer.h"

#include <QMouseEvent>
#include <QWidget>

namespace velqo {

EdgeResizer::EdgeResizer(QWidget* window) : window_(window) {}

EdgeResizer::Region EdgeResizer::HitTest(const QRect& r, const QPoint& c)
{
    // QRect's right() and bottom() are the last pixels inside, hence one less than the band: with
    // left 0 and width 100, x from 0 to 5 is the left band and 94 to 99 the right.
    const int reach = kBand - 1;
    const bool left = c.x() >= r.left() && c.x() <= r.left() + reach;
    const bool right = c.x() >= r.right() - reach && c.x() <= r.right();
    const bool top = c.y() >= r.top() && c.y() <= r.top() + reach;
    const bool bottom = c.y() >= r.bottom() - reach && c.y() <= r.bottom();
    // Corners go first because a corner point also passes two edge tests; with the edges first, no
    // corner would ever be returned.
    if (left && top)
        return kTopLeft;
    if (right && bottom)
        return kBottomRight;
    if (left && bottom)
        return kBottomLeft;
    if (right && top)
        return kTopRight;
    if (left)
        return kLeft;
    if (right)
        return kRight;
    if (top)
        return kTop;
    if (bottom)
        return kBottom;
    return kBody;
}

Qt::CursorShape EdgeResizer::CursorFor(Region region)
{
    switch (region) {
        case kTop:
        case kBottom:
            return Qt::SizeVerCursor;
        case kLeft:
        case kRight:
            return Qt::SizeHorCursor;
        case kTopLeft:
        case kBottomRight:
            return Qt::SizeFDiagCursor;
        case kBottomLeft:
        case kTopRight:
            return Qt::SizeBDiagCursor;
        case kBody:
            break;
    }
    return Qt::ArrowCursor;
}

QRect EdgeResizer::Resized(Region region, const QRect& r, const QPoint& c, const QSize& minimum)
{
    QRect result = r;
    if (region == kLeft || region == kTopLeft || region == kBottomLeft) {
        // Moving the left edge changes position and width together. Without this check QWidget
        // would hold the minimum width while the position kept following the cursor, so the window
        // would slide. With right() 399 and a minimum of 200, a cursor at x 198 moves the edge
        // (201 > 200), one at 199 leaves it.
        if (r.right() - c.x() > minimum.width())
            result.setLeft(c.x());
    }
    if (region == kTop || region == kTopLeft || region == kTopRight) {
        if (r.bottom() - c.y() > minimum.height())
            result.setTop(c.y());
    }
    if (region == kRight || region == kBottomRight || region == kTopRight)
        result.setWidth(c.x() - r.left());
    if (region == kBottom || region == kBottomLeft || region == kBottomRight)
        result.setHeight(c.y() - r.top());
    return result;
}

QRect EdgeResizer::GlobalRect() const
{
    // Built from two inclusive corners, hence the minus one: a width of 400 gives x offsets 0 and
    // 399, and a QRect 400 wide.
    return QRect(window_->mapToGlobal(QPoint(0, 0)),
                 window_->mapToGlobal(QPoint(window_->width() - 1, window_->height() - 1)));
}

void EdgeResizer::Press(QMouseEvent* event)
{
    pressed_ = true;
    // Measured from the frame's corner because QWidget::move places the frame. A press at x 130 on
    // a window at 100 stores 30, so a cursor at 150 moves it to 120.
    if (region_ == kBody)
        drag_offset_ = event->globalPos() - window_->frameGeometry().topLeft();
}

void EdgeResizer::Move(QMouseEvent* event)
{
    const QPoint cursor = event->globalPos();
    if (!pressed_) {
        region_ = HitTest(GlobalRect(), cursor);
        window_->setCursor(CursorFor(region_));
        return;
    }
    if (region_ == kBody) {
        window_->move(cursor - drag_offset_);
        return;
    }
    const QRect global = GlobalRect();
    const QRect resized = Resized(region_, global, cursor, window_->minimumSize());
    // Global and geometry coordinates differ only for a window with a parent.
    window_->setGeometry(resized.translated(window_->geometry().topLeft() - global.topLeft()));
}

bool EdgeResizer::Release(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // Read before clearing, so that a release without a running gesture does not count as a
    // finished move.
    const bool was_pressed = pressed_;
    pressed_ = false;
    if (region_ != kBody) {
        window_->releaseMouse();
        window_->setCursor(Qt::ArrowCursor);
        return false;
    }
    return was_pressed;
}

void EdgeResizer::EndGesture()
{
    pressed_ = false;
    window_->releaseMouse();
    window_->setCursor(Qt::ArrowCursor);
}

}  // namespace velqo
