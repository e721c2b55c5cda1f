/*
 * Exercises dragging of frameless windows by simulated presses, moves and releases in global
 * coordinates. MoveWidget and NoShadowMoveWidget follow the cursor and differ in what happens at
 * the release, while ShadowMoveWidget needs a linked ShadowWindow and moves it along. The
 * remaining tests cover the shadow's visibility, its early destruction and its own indifference to
 * the mouse.
 */
#include "libuiparts/move_widget.h"
#include "libuiparts/no_shadow_move_widget.h"
#include "libuiparts/shadow_move_widget.h"
#include "libuiparts/shadow_window.h"
#include "tests/libuiparts/mouse_events.h"

#include <QApplication>

#include <memory>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::Drag;
using test::Press;
using test::Release;

// Drags a window placed at (200, 150) by a point 50, 20 inside it so that
// its top would land at drop_y, and returns where it ends.
template <typename Window>
QPoint DropAt(int drop_y)
{
    Window window;
    window.resize(300, 200);
    window.move(200, 150);
    // (250, 170) is (50, 20) inside the window, so a cursor at (400, drop_y + 20) puts the corner
    // at (350, drop_y).
    Press(window, {250, 170});
    Drag(window, {400, drop_y + 20});
    EXPECT_EQ(window.pos(), QPoint(350, drop_y)) << "follows the cursor while pressed";
    Release(window, {400, drop_y + 20});
    return window.pos();
}

TEST(MoveWidget, DroppedAboveTheDesktopLandsAtTheTop)
{
    // -30, 0 and 1 surround the limit: a negative top is raised to 0 on release, while 0 and 1 are
    // kept.
    EXPECT_EQ(DropAt<MoveWidget>(-30), QPoint(350, 0));
    EXPECT_EQ(DropAt<MoveWidget>(0), QPoint(350, 0));
    EXPECT_EQ(DropAt<MoveWidget>(1), QPoint(350, 1));
    EXPECT_EQ(DropAt<NoShadowMoveWidget>(-30), QPoint(350, -30)) << "no top-edge rule";
}

TEST(MoveWidget, OnlyTheLeftButtonDrags)
{
    MoveWidget window;
    window.move(200, 150);
    Press(window, {250, 170}, Qt::RightButton);
    Drag(window, {400, 300}, Qt::RightButton);
    Release(window, {400, 300}, Qt::RightButton);
    EXPECT_EQ(window.pos(), QPoint(200, 150));
}

// Links a window and a shadow that is 10 pixels larger and starts 5 pixels up and to the left, so
// it stands out evenly on each side. shadow_ is declared last and therefore destroyed first, while
// window_ still exists.
class ShadowMoveWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The drag distance belongs to the whole application: it is fixed at 10 for known
        // thresholds and restored in TearDown so that other tests are unaffected.
        saved_distance_ = QApplication::startDragDistance();
        QApplication::setStartDragDistance(10);
        window_.resize(200, 100);
        shadow_.resize(210, 110);
        window_.setDropShadowWindow(&shadow_);
        shadow_.setWidget(&window_);
        window_.move(100, 100);
        shadow_.move(95, 95);
    }
    void TearDown() override { QApplication::setStartDragDistance(saved_distance_); }

    ShadowMoveWidget window_;
    ShadowWindow shadow_;
    int saved_distance_ = 0;
};

TEST_F(ShadowMoveWidgetTest, MovesBeyondTheDragDistanceWithItsShadow)
{
    Press(window_, {110, 110});
    // The grip is (10, 10) inside, and the threshold is applied to the would-be position, not to
    // the distance travelled: 3 + 4 is below 10, so nothing moves although the cursor went almost
    // 100 pixels each way.
    Drag(window_, {13, 14});  // would-be position (3, 4): Manhattan length 7
    EXPECT_EQ(window_.pos(), QPoint(100, 100));
    EXPECT_EQ(shadow_.pos(), QPoint(95, 95));

    // (310, 210) minus the grip gives (300, 200); the shadow keeps its offset of 5.
    Drag(window_, {310, 210});
    EXPECT_EQ(window_.pos(), QPoint(300, 200));
    EXPECT_EQ(shadow_.pos(), QPoint(295, 195));
    Drag(window_, {320, 215});
    EXPECT_EQ(window_.pos(), QPoint(310, 205));
    EXPECT_EQ(shadow_.pos(), QPoint(305, 200));

    Release(window_, {320, 215});
    Drag(window_, {500, 400});
    EXPECT_EQ(window_.pos(), QPoint(310, 205)) << "released: the drag is disarmed";
}

TEST_F(ShadowMoveWidgetTest, NeedsAHeldButtonAndAShadowWindow)
{
    Press(window_, {110, 110});
    // A move without a held button must not drag, even after a press.
    Drag(window_, {310, 210}, Qt::NoButton);
    EXPECT_EQ(window_.pos(), QPoint(100, 100));
    Release(window_, {310, 210});

    // Gets the same press and drag that move the linked window, but has no shadow set.
    ShadowMoveWidget lone;
    lone.move(100, 100);
    Press(lone, {110, 110});
    Drag(lone, {310, 210});
    Release(lone, {310, 210});
    EXPECT_EQ(lone.pos(), QPoint(100, 100));
}

TEST_F(ShadowMoveWidgetTest, ShadowShowsHidesAndClosesWithTheWindow)
{
    window_.show();
    EXPECT_TRUE(shadow_.isVisible());
    window_.hide();
    EXPECT_FALSE(shadow_.isVisible());
    window_.show();
    EXPECT_TRUE(shadow_.isVisible());
    window_.close();
    EXPECT_FALSE(window_.isVisible());
    EXPECT_FALSE(shadow_.isVisible());
}

TEST(ShadowMoveWidget, AShadowDestroyedFirstCountsAsNone)
{
    ShadowMoveWidget window;
    window.resize(200, 100);
    window.move(100, 100);
    // Held by pointer so that the shadow can be destroyed while the window lives on.
    auto shadow = std::make_unique<ShadowWindow>();
    window.setDropShadowWindow(shadow.get());
    window.show();
    shadow.reset();
    // From here on the window must cope with the lost shadow in hiding, showing, activation,
    // dragging and closing; a stale pointer would be dereferenced.
    window.hide();
    window.show();
    window.ActiveCurrentWindow();
    Press(window, {110, 110});
    Drag(window, {310, 210});
    Release(window, {310, 210});
    EXPECT_EQ(window.pos(), QPoint(100, 100)) << "without a shadow there is no drag";
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST(ShadowWindow, NeverMovesItself)
{
    // Tried away from the top of the screen and right at it, with the press 5 pixels below the top
    // edge; neither position nor size may react.
    for (const int top : {20, 0}) {
        ShadowWindow shadow;
        shadow.resize(210, 110);
        shadow.move(50, top);
        Press(shadow, {60, top + 5});
        Drag(shadow, {200, 0});
        Release(shadow, {200, 0});
        EXPECT_EQ(shadow.pos(), QPoint(50, top));
        EXPECT_EQ(shadow.size(), QSize(210, 110));
    }
}

}  // namespace
}  // namespace velqo
