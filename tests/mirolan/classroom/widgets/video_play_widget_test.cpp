// The video pair (large main view, small sub view, swapped by a click) and
// the single video area with its camera and microphone boxes.
#include "libuiparts/label.h"
#include "mirolan/classroom/widgets/video_play_widget.h"
#include "mirolan/classroom/widgets/video_widget.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// The small view sits flush in the bottom right corner of the large one: 219 + 108 = 327 and 124 +
// 61 = 185. If the size of the pair changes, both rectangles have to change together.
const QRect kLarge(0, 0, 327, 185);
const QRect kSmall(219, 124, 108, 61);

TEST(VideoPair, ClicksSwapTheViewsAndTwoClicksRestoreThem)
{
    VideoPlayWidgetEx pair;
    pair.resize(327, 185);
    pair.show();
    EXPECT_EQ(pair.parent(), nullptr);
    EXPECT_EQ(pair.GetMainView()->geometry(), kLarge);
    EXPECT_EQ(pair.GetSubView()->geometry(), kSmall);
    // The label's signal is emitted directly, so the swap is tested without a mouse event having
    // to reach the label. Both clicks in this test go to the view that is small at that moment:
    // first the sub view, then the main view.
    emit pair.GetSubView()->GetVideoLabel()->clicked();
    EXPECT_FALSE(pair.IsMainLarge());
    EXPECT_EQ(pair.GetMainView()->geometry(), kSmall);
    EXPECT_EQ(pair.GetSubView()->geometry(), kLarge);
    emit pair.GetMainView()->GetVideoLabel()->clicked();
    EXPECT_TRUE(pair.IsMainLarge());
    EXPECT_EQ(pair.GetMainView()->geometry(), kLarge);
    EXPECT_EQ(pair.GetSubView()->geometry(), kSmall);
}

// The arrangement and the flag are separate state. Showing the pair lays the views out with the
// main view large, while IsMainLarge keeps what the last switch left there, so after a hide and
// show the two can disagree until the next switch.
TEST(VideoPair, ShowingAgainRestoresTheFirstArrangementButNotTheFlag)
{
    VideoPlayWidgetEx pair;
    pair.show();
    pair.OnSwitchView();
    pair.hide();
    pair.show();
    EXPECT_EQ(pair.GetMainView()->geometry(), kLarge);
    EXPECT_FALSE(pair.IsMainLarge());
    // The next click flips the flag back to "main large": nothing moves.
    pair.OnSwitchView();
    EXPECT_EQ(pair.GetMainView()->geometry(), kLarge);
    EXPECT_EQ(pair.GetSubView()->geometry(), kSmall);
}

TEST(VideoPair, ViewsAreFoundByUidButNeverByZero)
{
    VideoPlayWidgetEx pair;
    // Both views are still without a uid here, and a lookup of 0 must not match them by that.
    EXPECT_EQ(pair.GetVideoLabel(0), nullptr);
    pair.SetMainUid(7);
    pair.SetSubUid(8);
    EXPECT_EQ(pair.GetVideoLabel(7), pair.GetMainView()->GetVideoLabel());
    EXPECT_EQ(pair.GetVideoLabel(8), pair.GetSubView()->GetVideoLabel());
    EXPECT_EQ(pair.GetVideoLabel(9), nullptr);

    // QWidget::isVisible is true only when the ancestors are shown too, so without this call the
    // checks on the labels below would fail whatever SetVideoVisible did.
    pair.show();
    pair.SetVideoVisible(8, true);
    EXPECT_TRUE(pair.GetSubView()->GetVideoLabel()->isVisible());
    EXPECT_FALSE(pair.GetMainView()->GetVideoLabel()->isVisible());

    // A view bound to uid 0 is still out of reach.
    pair.SetMainUid(0);
    pair.SetVideoVisible(0, true);
    EXPECT_FALSE(pair.GetMainView()->GetVideoLabel()->isVisible());
    EXPECT_EQ(pair.GetVideoLabel(0), nullptr);

    // One uid on both views changes both.
    pair.SetMainUid(8);
    pair.SetVideoVisible(8, true);
    EXPECT_TRUE(pair.GetMainView()->GetVideoLabel()->isVisible());
    pair.SetVideoVisible(8, false);
    EXPECT_FALSE(pair.GetMainView()->GetVideoLabel()->isVisible());
    EXPECT_FALSE(pair.GetSubView()->GetVideoLabel()->isVisible());
}

TEST(VideoPair, ViewsHaveTheirOwnNativeWindowsAndColours)
{
    VideoPlayWidgetEx pair;
    EXPECT_TRUE(pair.testAttribute(Qt::WA_NativeWindow));
    const WId main = pair.GetMainWindowId();
    const WId sub = pair.GetSubWindowId();
    EXPECT_NE(main, WId(0));
    EXPECT_NE(sub, WId(0));
    EXPECT_NE(main, sub);
    EXPECT_TRUE(pair.GetMainView()->styleSheet().contains("#d9d9d9"));
    EXPECT_TRUE(pair.GetSubView()->styleSheet().contains("#bbbbc1"));
    EXPECT_TRUE(pair.GetSubView()->styleSheet().contains("video_no_signal.png"));
    // The new colour has to replace the old one in the style sheet: a rule merely appended would
    // leave #bbbbc1 behind.
    pair.SetSubBackgroundColor(QStringLiteral("#123456"));
    EXPECT_TRUE(pair.GetSubView()->styleSheet().contains("#123456"));
    EXPECT_FALSE(pair.GetSubView()->styleSheet().contains("#bbbbc1"));
}

TEST(SingleVideo, StartsEnabledWithTheBarHidden)
{
    VideoPlayWidget video(QSize(240, 180), false);
    EXPECT_EQ(video.parent(), nullptr);
    // The height is the 180 of the video area plus 30, and those 30 are there although the control
    // bar starts hidden.
    EXPECT_EQ(video.size(), QSize(240, 210));
    EXPECT_TRUE(video.IsVideoEnabled());
    EXPECT_TRUE(video.IsAudioEnabled());
    EXPECT_TRUE(video.GetCameraCheckBox()->isChecked());
    EXPECT_TRUE(video.GetMicphoneCheckBox()->isChecked());
    // The widget is not shown in this test, so isVisible would be false for its children in any
    // case. isHidden reads the child's own state instead.
    EXPECT_TRUE(video.GetControlBar()->isHidden());
    EXPECT_EQ(video.GetVideoArea()->size(), QSize(240, 180));
    EXPECT_EQ(video.GetWindowId(), video.GetVideoArea()->winId());
    // The number passed makes no difference to the window returned.
    EXPECT_EQ(video.GetWindowId(5), video.GetWindowId());
    video.SetControlBarVisible(true);
    EXPECT_FALSE(video.GetControlBar()->isHidden());
}

TEST(SingleVideo, VideoAreaShowsOnlyWhenEnabledAndNotMuted)
{
    VideoPlayWidget video(QSize(240, 180), false);
    video.SetUid(12);
    video.MuteVideoFrame(true);
    EXPECT_TRUE(video.GetVideoArea()->isHidden());
    // Enabling does not lift the mute. The area comes back only when the mute ends as well, and
    // the later camera click hides it again with no mute set.
    video.EnableVideo(true);
    EXPECT_TRUE(video.GetVideoArea()->isHidden());
    video.MuteVideoFrame(false);
    EXPECT_FALSE(video.GetVideoArea()->isHidden());
    // The box starts checked, so one click unchecks it and turns the video off. The microphone box
    // below does the same for the audio.
    video.GetCameraCheckBox()->click();
    EXPECT_FALSE(video.IsVideoEnabled());
    EXPECT_TRUE(video.GetVideoArea()->isHidden());
    video.GetMicphoneCheckBox()->click();
    EXPECT_FALSE(video.IsAudioEnabled());
    EXPECT_EQ(video.GetUid(), 12u);
}

}  // namespace
}  // namespace velqo
