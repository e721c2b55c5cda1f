/*
 * Renders or clicks the small label and progress widgets and checks what a user would see or
 * trigger. Painting is checked by taking a snapshot of the widget and comparing single pixels with
 * flat, easily separated colours. Input is checked by sending mouse and hover events straight to
 * the widget while signal spies count the reactions. Spy counts add up within a test, so later
 * expectations include the earlier events.
 */
#include "libuiparts/label.h"
#include "libuiparts/profile_photo_label.h"
#include "libuiparts/radius_progress_bar.h"
#include "libuiparts/title_label.h"
#include "tests/libuiparts/test_pictures.h"

#include <QFontMetrics>
#include <QSignalSpy>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::ClickAt;
using test::PressAt;
using test::ReleaseAt;
using test::Snapshot;

// The steps share one bar and their order matters, because an ignored value shows up as the
// previous one being kept. After 1.5 is clamped to 1.0, -0.2 leaves 1.0 in place; after 0.0, NaN
// leaves 0.0.
TEST(RadiusProgressBar, SetProgressClampsAboveOneAndIgnoresNegativeAndNaN)
{
    RadiusProgressBar bar;
    const struct {
        float value;
        float expected;
    } steps[] = {
        {0.3f, 0.3f},
        {1.5f, 1.0f},
        {-0.2f, 1.0f},
        {0.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {0.999f, 0.999f},
        {1.0f, 1.0f},
    };
    for (const auto& step : steps) {
        bar.SetProgress(step.value);
        EXPECT_FLOAT_EQ(bar.Progress(), step.expected) << step.value;
    }
}

// Along the middle row of a 200 x 10 bar: where the foreground reaches.
TEST(RadiusProgressBar, FilledWidthOfA200By10Bar)
{
    const QColor front(255, 0, 0);
    const QColor back(0, 0, 255);
    RadiusProgressBar bar;
    bar.resize(200, 10);
    bar.SetForegroundColor(front);
    bar.SetBackgroundColor(back);
    // Takes a new snapshot on each call, so every sample reflects the progress set just before it.
    auto at = [&](int x) { return Snapshot(bar).pixelColor(x, 5); };

    // The fill has a minimum length: 0.04 of 200 would be 8 pixels, yet it reaches 10 just as zero
    // progress does.
    const struct {
        float progress;
        int filled_to;  // last foreground pixel (approximately)
    } cases[] = {{0.0f, 10}, {0.04f, 10}, {0.5f, 102}, {1.0f, 200}};
    for (const auto& c : cases) {
        bar.SetProgress(c.progress);
        EXPECT_EQ(at(2), front) << c.progress;
        // Samples stay 3 pixels off the edge to allow for its approximate position. For 0.5 that
        // means 99 must be foreground and 105 background; for a full bar there is no background
        // beyond the edge to sample.
        EXPECT_EQ(at(c.filled_to - 3), front) << c.progress;
        if (c.filled_to < 195) {
            EXPECT_EQ(at(c.filled_to + 3), back) << c.progress;
        }
    }
    // The track ends at 195; only a full bar reaches beyond it.
    bar.SetProgress(0.5f);
    EXPECT_EQ(at(190), back);
    EXPECT_NE(at(198), back);
    EXPECT_NE(at(198), front);
}

TEST(Label, ReportsPressForAnyButtonAndClickOnlyForALeftRelease)
{
    Label label;
    EXPECT_EQ(label.alignment(), Qt::AlignCenter);
    QSignalSpy pressed(&label, &Label::presslabel);
    QSignalSpy clicked(&label, &Label::clicked);
    QSignalSpy entered(&label, &Label::enterlabel);
    QSignalSpy left(&label, &Label::leavelabel);
    ClickAt(label, QPoint(1, 1), Qt::RightButton);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
    PressAt(label, QPoint(1, 1));
    ReleaseAt(label, QPoint(500, 500));  // wherever it lands
    // The right click gave the first press and no click; the left press makes two, and its release
    // adds the only click although (500, 500) was far from the press.
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(clicked.count(), 1);
    test::Enter(label);
    test::Leave(label);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
}

TEST(TitleLabel, StyleByTypeAndWidthFromItsText)
{
    TitleLabel link;
    TitleLabel plain(nullptr, 1);
    EXPECT_TRUE(link.styleSheet().contains("font:20px"));
    EXPECT_TRUE(link.styleSheet().contains("QLabel:hover {border-bottom: 1px solid black;}"));
    EXPECT_TRUE(plain.styleSheet().contains("font:21px"));
    EXPECT_FALSE(plain.styleSheet().contains("hover"));

    const QString text = QStringLiteral("课程表 Schedule");
    link.setShowOnText(text);
    EXPECT_EQ(link.font().pixelSize(), 20);
    // Measured with the label's own font, so the expectation holds whatever font the machine
    // supplies. The extra tenth is cut to whole pixels: a text 105 wide gives 115.
    EXPECT_EQ(link.width(), int(QFontMetrics(link.font()).boundingRect(text).width() * 1.1));
    EXPECT_EQ(link.text(), text);
    EXPECT_EQ(link.alignment(), Qt::AlignCenter);

    QSignalSpy clicked(&link, &TitleLabel::clicked);
    ClickAt(link, QPoint(1, 1), Qt::RightButton);
    ClickAt(link, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(ProfilePhotoLabel, ShowsThePhotoThroughARoundWindow)
{
    ProfilePhotoLabel label;
    label.resize(31, 31);
    QPixmap photo(31, 31);
    photo.fill(QColor(0, 200, 0));
    label.setPixmap(photo);
    const QImage image = Snapshot(label);
    // The corners lie outside the circle and show the frame colour, while (15, 15) is the exact
    // centre of a 31 pixel square and shows the photo.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(73, 66, 67));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(73, 66, 67));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(0, 200, 0));

    ProfilePhotoLabel empty;
    empty.resize(31, 31);
    const QImage frame_only = Snapshot(empty);
    EXPECT_EQ(frame_only.pixelColor(0, 0), QColor(73, 66, 67));
    // Without a photo the round window stays open, so the centre must merely differ from the
    // frame; its actual colour is left unchecked.
    EXPECT_NE(frame_only.pixelColor(15, 15), QColor(73, 66, 67));
}

}  // namespace
}  // namespace velqo
