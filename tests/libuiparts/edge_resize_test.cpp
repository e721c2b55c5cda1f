/*
 * Checks how frameless windows resize at their borders and move by their body.
 * EdgeResizer::HitTest is called directly with a rectangle and a point, while ResizeShadowWidget
 * and DragWidget get hover, press, drag and release events in global coordinates. The tests share
 * one placement, so expected values follow from the edges at 100, 499 and 399.
 */
#include "libuiparts/drag_widget.h"
#include "libuiparts/edge_resizer.h"
#include "libuiparts/resize_shadow_widget.h"
#include "tests/libuiparts/mouse_events.h"

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::Drag;
using test::Hover;
using test::Press;
using test::Release;
using Region = EdgeResizer::Region;

// A 400 x 300 window at (100, 100): pixels (100, 100) to (499, 399).
template <typename Window>
void Place(Window& window)
{
    // The minimum is the limit that the resize cases run into.
    window.setMinimumSize(200, 200);
    window.setGeometry(100, 100, 400, 300);
}

TEST(EdgeResizer, HitTestFindsRegionAndCursor)
{
    struct Case {
        QPoint cursor;
        Region region;
        Qt::CursorShape shape;
    };
    // Each border is six pixels deep: columns 100 to 105 are left and 494 to 499 right, rows 100
    // to 105 top and 394 to 399 bottom. A corner needs both, so (105, 105) is top-left but (106,
    // 105) is just top.
    const Case cases[] = {
        {{105, 105}, EdgeResizer::kTopLeft, Qt::SizeFDiagCursor},
        {{100, 100}, EdgeResizer::kTopLeft, Qt::SizeFDiagCursor},
        {{106, 105}, EdgeResizer::kTop, Qt::SizeVerCursor},
        {{105, 106}, EdgeResizer::kLeft, Qt::SizeHorCursor},
        {{499, 399}, EdgeResizer::kBottomRight, Qt::SizeFDiagCursor},
        {{494, 394}, EdgeResizer::kBottomRight, Qt::SizeFDiagCursor},
        {{493, 399}, EdgeResizer::kBottom, Qt::SizeVerCursor},
        {{494, 250}, EdgeResizer::kRight, Qt::SizeHorCursor},
        {{100, 399}, EdgeResizer::kBottomLeft, Qt::SizeBDiagCursor},
        {{499, 100}, EdgeResizer::kTopRight, Qt::SizeBDiagCursor},
        {{250, 393}, EdgeResizer::kBody, Qt::ArrowCursor},
        {{250, 250}, EdgeResizer::kBody, Qt::ArrowCursor},
        {{99, 250}, EdgeResizer::kBody, Qt::ArrowCursor},  // outside the window
    };
    // Built from two corner points, both inclusive, which makes it 400 x 300 like the placed
    // windows.
    const QRect rect(QPoint(100, 100), QPoint(499, 399));
    ResizeShadowWidget shadowed;
    DragWidget plain;
    Place(shadowed);
    Place(plain);
    for (const Case& c : cases) {
        EXPECT_EQ(EdgeResizer::HitTest(rect, c.cursor), c.region) << c.cursor.x() << "," << c.cursor.y();
        for (QWidget* window : {static_cast<QWidget*>(&shadowed), static_cast<QWidget*>(&plain)}) {
            Hover(*window, c.cursor);
            EXPECT_EQ(window->cursor().shape(), c.shape) << c.cursor.x() << "," << c.cursor.y();
        }
    }
}

// Grabs the window at grip, drags to target and returns the geometry while
// still pressed.
template <typename Window>
QRect DragFrom(Window& window, const QPoint& grip, const QPoint& target)
{
    Hover(window, grip);
    Press(window, grip);
    Drag(window, target);
    // Read before the release, because a release may still correct the position, as the body drag
    // shows.
    const QRect result = window.geometry();
    Release(window, target);
    return result;
}

TEST(EdgeResizer, LeftAndTopEdgesStopAtTheMinimumSize)
{
    // R = 499, B = 399, minimum 200 x 200.
    struct Case {
        const char* name;
        QPoint grip;
        QPoint target;
        QRect expected;
    };
    // A left or top edge goes to the cursor while the opposite edge stays: target x 250 gives a
    // width of 499 - 250 + 1 = 250. Target 349 would leave 151, below 200, so the edge stays at
    // 100 instead of moving to the limit. Right and bottom sizes are target minus origin, 600 -
    // 100 = 500, raised to the minimum when smaller. A corner treats its two axes separately.
    const Case cases[] = {
        {"left past minimum", {102, 250}, {349, 250}, {100, 100, 400, 300}},
        {"left within", {102, 250}, {250, 250}, {250, 100, 250, 300}},
        {"bottom-left", {102, 397}, {349, 450}, {100, 100, 400, 350}},
        {"top-right", {497, 102}, {600, 249}, {100, 100, 500, 300}},
        {"top within", {250, 102}, {250, 150}, {100, 150, 400, 250}},
        {"right", {497, 250}, {300, 250}, {100, 100, 200, 300}},
        {"bottom below minimum", {250, 397}, {250, 200}, {100, 100, 400, 200}},
    };
    for (const Case& c : cases) {
        ResizeShadowWidget window;
        Place(window);
        EXPECT_EQ(DragFrom(window, c.grip, c.target), c.expected) << c.name;
        // The release brings back the arrow, although the grip had set a resize cursor.
        EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor) << c.name;
    }
}

TEST(EdgeResizer, BodyDragMovesAndOnlyResizeShadowWidgetKeepsTheTopOnScreen)
{
    ResizeShadowWidget shadowed;
    DragWidget plain;
    Place(shadowed);
    Place(plain);
    // Grabbed 150, 150 inside; dropped with the top at -50.
    EXPECT_EQ(DragFrom(shadowed, {250, 250}, {300, 100}).topLeft(), QPoint(150, -50));
    // The release lifts the top from -50 to 0 and keeps x; the plain widget below stays where it
    // was dropped.
    EXPECT_EQ(shadowed.pos(), QPoint(150, 0));
    EXPECT_EQ(DragFrom(plain, {250, 250}, {300, 100}).topLeft(), QPoint(150, -50));
    EXPECT_EQ(plain.pos(), QPoint(150, -50));
    EXPECT_EQ(shadowed.size(), QSize(400, 300));
}

TEST(EdgeResizer, OtherButtonsStartNoGesture)
{
    DragWidget window;
    Place(window);
    Hover(window, {250, 250});
    Press(window, {250, 250}, Qt::RightButton);
    EXPECT_FALSE(window.is_left_press_down());
    Drag(window, {300, 300}, Qt::RightButton);
    EXPECT_EQ(window.geometry(), QRect(100, 100, 400, 300));

    ResizeShadowWidget shadowed;
    Place(shadowed);
    // This grip is on the left edge, so the second half covers resizing where the first covered
    // moving.
    Hover(shadowed, {102, 250});
    Press(shadowed, {102, 250}, Qt::RightButton);
    Drag(shadowed, {250, 250}, Qt::RightButton);
    EXPECT_EQ(shadowed.geometry(), QRect(100, 100, 400, 300));
}

TEST(EdgeResizer, MouseReleaseEndsAGestureFromOutside)
{
    DragWidget window;
    Place(window);
    Hover(window, {102, 250});
    Press(window, {102, 250});
    EXPECT_TRUE(window.is_left_press_down());
    // No release event is sent: this call alone has to clear the pressed state and the cursor.
    window.mouseRelease();
    EXPECT_FALSE(window.is_left_press_down());
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    // Were the left-edge gesture still live, this point could pull the edge to x = 250.
    Hover(window, {250, 250});
    EXPECT_EQ(window.geometry(), QRect(100, 100, 400, 300)) << "idle again: moving only hit-tests";
}

}  // namespace
}  // namespace velqo
