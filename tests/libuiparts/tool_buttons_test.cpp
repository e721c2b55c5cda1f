/*
 * Tests tool buttons that, unlike ordinary Qt buttons, report their click on the press. The state
 * is driven by synthetic enter, leave, press and release events and read back through the buttons'
 * getters, their icons or style sheets, or rendered pixels. Some variants keep a latch that
 * outlives the mouse leaving and is cleared from code. Checks within a test build on one another,
 * so events cannot be reordered freely.
 */
#include "libuiparts/image_tool_button.h"
#include "libuiparts/tool_button.h"
#include "libuiparts/tool_button_text.h"
#include "tests/libuiparts/test_pictures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::Enter;
using test::Leave;
using test::PressAt;
using test::ReleaseAt;
using test::Snapshot;

// Distinct in their strongest channel, so a single pixel identifies the picture in use.
const QColor kToolRest(200, 0, 0);
const QColor kToolHover(0, 200, 0);
const QColor kToolPressed(0, 0, 200);

struct StatePictures {
    QString normal, hover, pressed;
};

StatePictures WriteStates(const QString& folder, QSize size)
{
    // The order must match the fields of StatePictures: normal, hover, pressed.
    return {test::WritePicture(folder + "/n.png", size, kToolRest),
            test::WritePicture(folder + "/h.png", size, kToolHover),
            test::WritePicture(folder + "/p.png", size, kToolPressed)};
}

TEST(ToolButton, SizedFromItsIconAndClicksOnThePress)
{
    const QString icon =
        test::WritePicture(test::TestEnvironment::MakeFolder("tool") + "/icon.png", QSize(40, 30), kToolRest);
    ToolButton button(icon);
    // The icon's 40 x 30 plus 25 in both directions. The badge button further down, created
    // without an icon, is left with 25 x 25.
    EXPECT_EQ(button.size(), QSize(65, 55));
    EXPECT_EQ(button.minimumSize(), button.maximumSize());
    EXPECT_EQ(button.iconSize(), QSize(40, 30));
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(button.palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(230, 230, 230));
    EXPECT_EQ(button.font().weight(), 75);

    QSignalSpy clicks(&button, &QToolButton::clicked);
    PressAt(button, QPoint(5, 5));
    ASSERT_EQ(clicks.count(), 1);  // before any release
    EXPECT_FALSE(clicks.at(0).at(0).toBool());
    // Although the click has been reported, the button must not be left in Qt's down state.
    EXPECT_FALSE(button.isDown());
    // Neither this release outside nor the right button afterwards may add a click.
    ReleaseAt(button, QPoint(200, 200));
    PressAt(button, QPoint(5, 5), Qt::RightButton);
    ReleaseAt(button, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1);

    BadgeNumberButton badge;
    EXPECT_EQ(badge.size(), QSize(25, 25));
    // Rendered before the number is set: the number is stored but does not alter what is painted.
    const QImage before = Snapshot(badge);
    badge.SetNumber(7);
    EXPECT_EQ(badge.GetNumber(), 7);
    EXPECT_TRUE(test::SamePixels(Snapshot(badge), before));
}

TEST(ToolButton, VeilShowsWhileHoveredOrLatched)
{
    BadgeNumberButton button;
    // The reference picture without a veil; the later states are compared with it.
    const QImage plain = Snapshot(button);
    button.setMousePress(true);
    EXPECT_TRUE(button.getMousePress());
    const QImage veiled = Snapshot(button);
    EXPECT_FALSE(test::SamePixels(veiled, plain));
    // Transparent at the top, growing towards the bottom.
    EXPECT_EQ(veiled.pixel(12, 0), plain.pixel(12, 0));
    // Row 24 is the last of 25 and column 12 the middle one, where the veil is strongest.
    EXPECT_NE(veiled.pixel(12, 24), plain.pixel(12, 24));

    Leave(button);  // the latch survives the cursor leaving
    EXPECT_TRUE(test::SamePixels(Snapshot(button), veiled));
    button.setMousePress(false);
    EXPECT_TRUE(test::SamePixels(Snapshot(button), plain));

    // With the latch released, hovering alone must bring the veil back.
    Enter(button);
    EXPECT_TRUE(button.getMouseHover());
    EXPECT_NE(Snapshot(button).pixel(12, 24), plain.pixel(12, 24));
    Leave(button);
    EXPECT_FALSE(button.getMouseHover());
}

TEST(ImageToolButton, StartsInitialAndFollowsTheMouse)
{
    const StatePictures pictures =
        WriteStates(test::TestEnvironment::MakeFolder("image_tool"), QSize(20, 20));
    ImageToolButton button(pictures.normal, pictures.hover, pictures.pressed);
    EXPECT_EQ(button.size(), QSize(20, 20));
    // Initial is a state of its own, though it shows the same picture as Normal.
    EXPECT_EQ(button.GetButtonState(), ImageToolButton::Initial);
    EXPECT_EQ(int(button.GetButtonState()), 4);
    EXPECT_EQ(Snapshot(button).pixelColor(10, 10), kToolRest);

    QSignalSpy clicks(&button, &QToolButton::clicked);
    Enter(button);
    EXPECT_EQ(Snapshot(button).pixelColor(10, 10), kToolHover);
    PressAt(button, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(Snapshot(button).pixelColor(10, 10), kToolPressed);
    // No release was sent, yet leaving ends the pressed look. The state becomes Normal and does
    // not return to Initial.
    Leave(button);
    EXPECT_EQ(button.GetButtonState(), ImageToolButton::Normal);
    EXPECT_EQ(Snapshot(button).pixelColor(10, 10), kToolRest);
}

TEST(StarRatingButton, PressedStarSurvivesHoverUntilReleasedByItsOwner)
{
    const StatePictures pictures = WriteStates(test::TestEnvironment::MakeFolder("stars"), QSize(20, 20));
    StarRatingButton star(pictures.normal, pictures.hover, pictures.pressed);
    Enter(star);
    EXPECT_EQ(star.GetButtonState(), ImageToolButton::Hover);
    PressAt(star, QPoint(5, 5));
    // Unlike the plain image button above, a pressed star ignores the leave, and the enter that
    // follows does not replace the pressed picture with the hover one.
    Leave(star);
    EXPECT_EQ(star.GetButtonState(), ImageToolButton::Pressed);
    Enter(star);
    EXPECT_EQ(Snapshot(star).pixelColor(10, 10), kToolPressed);
    // Clearing from code goes straight to the rest picture, even though the last event was an
    // enter. After that, hovering works as before.
    star.SetMousePress(false);
    EXPECT_EQ(Snapshot(star).pixelColor(10, 10), kToolRest);
    Enter(star);
    Leave(star);
    EXPECT_EQ(star.GetButtonState(), ImageToolButton::Normal);
}

TEST(ToolButtonText, SwapsIconAndTextColourWithTheMouse)
{
    const StatePictures pictures = WriteStates(test::TestEnvironment::MakeFolder("tool_text"), QSize(16, 16));
    ToolButtonText button(pictures.normal, pictures.hover, pictures.pressed);
    button.setText("Like");
    // Reads the middle of the 16 x 16 icon, so the check is on the icon the button holds and not
    // on its painting.
    auto icon_colour = [&] { return button.icon().pixmap(16, 16).toImage().pixelColor(8, 8); };
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(button.styleSheet().contains("#9999A6"));
    EXPECT_EQ(icon_colour(), kToolRest);

    QSignalSpy clicks(&button, &QToolButton::clicked);
    // A row gives an action and what must hold after it. Rows run in order on the same button, and
    // the click column is a running total. A left press shows the pressed icon with the rest text
    // colour, the release returns to hover, and a right press changes nothing.
    const struct {
        std::function<void()> act;
        QColor icon;
        const char* text_colour;
        int clicks;
    } steps[] = {
        {[&] { Enter(button); }, kToolHover, "#F42440", 0},
        {[&] { PressAt(button, QPoint(3, 3)); }, kToolPressed, "#9999A6", 1},
        {[&] { ReleaseAt(button, QPoint(3, 3)); }, kToolHover, "#F42440", 1},
        {[&] { PressAt(button, QPoint(3, 3), Qt::RightButton); }, kToolHover, "#F42440", 1},
        {[&] { Leave(button); }, kToolRest, "#9999A6", 1},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(icon_colour(), step.icon);
        EXPECT_TRUE(button.styleSheet().contains(step.text_colour)) << step.text_colour;
        EXPECT_EQ(clicks.count(), step.clicks);
    }
}

}  // namespace
}  // namespace velqo
