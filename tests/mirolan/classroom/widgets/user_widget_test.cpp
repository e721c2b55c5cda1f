// Participant tiles: the video surface, the name strip and its toggles, the
// technical-support strip.
#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/label.h"
#include "mirolan/classroom/widgets/user_widget.h"
#include "mirolan/classroom/widgets/video_user_widget.h"
#include "mirolan/classroom/widgets/video_widget.h"
#include "tests/mirolan/classroom/local_uid.h"
#include "tests/support/event_counter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Any other participant needs a different uid; the tests below use kLocalUid + 1, or small numbers
// such as 42.
constexpr uint kLocalUid = 500;

// The local uid lives outside the tiles, so it is set before each test body builds its widgets and
// put back to 0 afterwards, to keep it from reaching tests that follow.
class TileTest : public ::testing::Test {
protected:
    void SetUp() override { test::SetLocalAgoraUid(kLocalUid); }
    void TearDown() override { test::SetLocalAgoraUid(0); }
};

// Only name, role and uid are given, so everything else checked here is a default. The uid has to
// reach the video surface as well as the tile.
TEST_F(TileTest, NewTileIsOfflineWithClosedDisabledToggles)
{
    UserWidget tile(QStringLiteral("李雷"), QStringLiteral("学生"), 42);
    VideoUserWidget* strip = tile.GetVideoUserWidget();
    EXPECT_EQ(tile.GetUid(), 42u);
    EXPECT_EQ(tile.GetVideoWidget()->GetUid(), 42u);
    EXPECT_EQ(tile.GetRole(), QStringLiteral("学生"));
    EXPECT_EQ(strip->GetNameLabel()->text(), QStringLiteral("学生: 李雷"));
    EXPECT_EQ(strip->GetStateLabel()->text(), QStringLiteral("(离线)"));
    EXPECT_FALSE(strip->isEnabled());
    for (QPushButton* button : {strip->GetCameraButton(), strip->GetMicphoneButton()}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(button->isChecked());
    }
    EXPECT_EQ(strip->GetCameraButton()->toolTip(), QStringLiteral("打开视频"));
    EXPECT_EQ(strip->GetMicphoneButton()->toolTip(), QStringLiteral("打开麦克风"));
    EXPECT_FALSE(strip->GetInkboardButton()->isEnabled());
    // Closed by default is not closed by the user: the flag needs a click.
    EXPECT_FALSE(strip->IsCameraClosedByUser());
    // The tile is never shown, so isVisible() would be false in any case. isVisibleTo() asks
    // whether the label would appear if the tile were shown, which tells a hidden label from a
    // merely unshown one.
    EXPECT_FALSE(tile.GetVideoWidget()->GetVideoLabel()->isVisibleTo(&tile));
    EXPECT_EQ(strip->size(), QSize(307, 17));
    EXPECT_EQ(tile.GetVideoWidget()->size(), QSize(327, 185));
}

// The surface picks its background by comparing its uid with the local one: 500 matches and gets
// the no-signal picture, 501 does not and gets the default picture on grey.
TEST_F(TileTest, LocalUserTileShowsNoSignalOthersTheDefaultPicture)
{
    UserWidget own(QStringLiteral("me"), QStringLiteral("老师"), kLocalUid);
    UserWidget other(QStringLiteral("you"), QStringLiteral("学生"), kLocalUid + 1);
    EXPECT_TRUE(own.GetVideoWidget()->styleSheet().contains("video_no_signal.png"));
    EXPECT_FALSE(own.GetVideoWidget()->styleSheet().contains("video_default.png"));
    EXPECT_TRUE(other.GetVideoWidget()->styleSheet().contains("video_default.png"));
    EXPECT_TRUE(other.GetVideoWidget()->styleSheet().contains("#d9d9d9"));
}

// The label is rebuilt from both parts at each change. The separator appears only when there is a
// role, so clearing the role must take the colon away with it.
TEST_F(TileTest, LabelShowsRoleAndNameWhicheverCameLast)
{
    VideoUserWidget strip(QString(), QString(), 0, 1);
    QLabel* label = strip.GetNameLabel();
    strip.SetName(QStringLiteral("韩梅梅"));
    EXPECT_EQ(label->text(), QStringLiteral("韩梅梅"));
    strip.SetRole(QStringLiteral("学生"));
    EXPECT_EQ(label->text(), QStringLiteral("学生: 韩梅梅"));
    strip.SetName(QStringLiteral("梅"));
    EXPECT_EQ(label->text(), QStringLiteral("学生: 梅"));
    strip.SetRole(QString());
    EXPECT_EQ(label->text(), QStringLiteral("梅"));
}

// Coming online enables the strip but not its toggles; SetCameraEnable and SetMicphoneEnable have
// to be called again for that.
TEST_F(TileTest, GoingOnlineAgainLeavesTheTogglesDisabled)
{
    VideoUserWidget strip(QStringLiteral("n"), QStringLiteral("r"), 1, 1);
    EXPECT_EQ(strip.GetStateLabel()->text(), QStringLiteral("(在线)"));
    EXPECT_TRUE(strip.isEnabled());
    strip.SetCameraEnable(true);
    strip.SetMicphoneEnable(true);
    // Only 1 counts as online. The other values, including the negative one, all read as offline.
    for (int offline : {0, 2, -1}) {
        strip.SetOnlineState(offline);
        EXPECT_EQ(strip.GetStateLabel()->text(), QStringLiteral("(离线)"));
        EXPECT_FALSE(strip.isEnabled());
        EXPECT_FALSE(strip.GetCameraButton()->isEnabled());
        EXPECT_FALSE(strip.GetMicphoneButton()->isEnabled());
        strip.SetOnlineState(1);
        EXPECT_TRUE(strip.isEnabled());
        // Qt enables children again along with their parent unless they were disabled themselves.
        // Staying disabled here therefore shows that going offline switched off each button, not
        // just the strip around it.
        EXPECT_FALSE(strip.GetCameraButton()->isEnabled());
        EXPECT_FALSE(strip.GetMicphoneButton()->isEnabled());
    }
}

TEST_F(TileTest, PenPadIndicatorIsOnForStateOneOnly)
{
    VideoUserWidget strip(QStringLiteral("n"), QStringLiteral("r"), 1, 1);
    // The first pair gives the list its element type. State 1 comes again at the end to show that
    // the indicator can return after being off.
    for (const auto& [state, on] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}, {1, true}}) {
        strip.OnInkboardState(state);
        EXPECT_EQ(strip.GetInkboardButton()->isEnabled(), on) << state;
    }
}

// The tool tip names what a click would do, not the present state: an open camera offers to close
// the video.
TEST_F(TileTest, OpenStatesSetPictureTipAndCheck)
{
    VideoUserWidget strip(QStringLiteral("n"), QStringLiteral("r"), 1, 1);
    strip.SetCameraOpenState(true);
    EXPECT_TRUE(strip.GetCameraButton()->isChecked());
    EXPECT_EQ(strip.GetCameraButton()->toolTip(), QStringLiteral("关闭视频"));
    EXPECT_TRUE(strip.GetCameraButton()->styleSheet().contains("camera_enabled_hover.png"));
    // A disabled button keeps the normal picture of its state.
    const QString folder = UiDirectoryManager()->GetSkinsDirPath() + "/default/ClassRoom/classroom_v2/";
    // Checked at the very end of the sheet because, between Qt style rules of equal weight, the
    // later one wins; a hover or checked rule placed after it could override the disabled picture.
    EXPECT_TRUE(strip.GetCameraButton()->styleSheet().endsWith("QPushButton:disabled {background-image:url(" +
                                                               folder + "camera_enabled_normal.png);}"));
    strip.SetMicphoneOpenState(true);
    EXPECT_EQ(strip.GetMicphoneButton()->toolTip(), QStringLiteral("关闭麦克风"));
    EXPECT_TRUE(strip.GetMicphoneButton()->styleSheet().contains("micphone_enabled_pressed.png"));
    strip.SetMicphoneOpenState(false);
    EXPECT_FALSE(strip.GetMicphoneButton()->isChecked());
    EXPECT_TRUE(strip.GetMicphoneButton()->styleSheet().contains("micphone_disabled_normal.png"));
}

// Volume and quality updates repeat the same state every few seconds: the
// picture is restyled (reloaded, repainted) only when the state changes.
TEST_F(TileTest, ARepeatedStateLeavesTheButtonsStyleAlone)
{
    VideoUserWidget strip(QStringLiteral("n"), QStringLiteral("r"), 1, 1);
    strip.show();  // a hidden widget's restyling waits until it shows
    // Attached after show(), so the style events of the first showing are not counted.
    test::EventCounter camera(strip.GetCameraButton(), QEvent::StyleChange);
    test::EventCounter micphone(strip.GetMicphoneButton(), QEvent::StyleChange);
    for (int i = 0; i < 3; ++i) {
        strip.SetCameraOpenState(true);
        strip.SetMicphoneOpenState(true);
    }
    // The first pass goes from closed to open and restyles once; the two repeats add nothing.
    EXPECT_EQ(camera.count, 1);
    EXPECT_EQ(micphone.count, 1);
    strip.SetMicphoneOpenState(false);
    // The counter is a running total: one for opening, one for closing.
    EXPECT_EQ(micphone.count, 2);
    EXPECT_TRUE(strip.GetMicphoneButton()->styleSheet().contains("micphone_disabled_normal.png"));
}

// The flag is what the click left: closed by the user exactly when the
// click closed it, whatever the presenter had shown before.
TEST_F(TileTest, EachClickLeavesTheClosedByUserFlagAsItsNewStateAndReportsIt)
{
    UserWidget tile(QStringLiteral("n"), QStringLiteral("学生"), 9);
    // Both steps are needed before a click can work: the strip must be online to be enabled, and
    // each toggle must then be enabled on its own. click() does nothing on a disabled button.
    tile.GetVideoUserWidget()->SetOnlineState(1);
    tile.SetCameraEnable(true);
    tile.SetMicphoneEnable(true);
    QSignalSpy camera(&tile, &UserWidget::SigOpenCamera);
    QSignalSpy micphone(&tile, &UserWidget::SigOpenMicphone);
    QPushButton* camera_button = tile.GetVideoUserWidget()->GetCameraButton();

    // A fresh tile shows the camera closed: the click opens it.
    camera_button->click();
    // Fatal, because the next lines index the first recorded call. Its arguments are the uid and
    // then the new open state.
    ASSERT_EQ(camera.count(), 1);
    EXPECT_EQ(camera.at(0).at(0).toUInt(), 9u);
    EXPECT_TRUE(camera.at(0).at(1).toBool());
    EXPECT_FALSE(tile.IsCameraClosedByUser()) << "opening is no closing";
    EXPECT_TRUE(tile.GetVideoWidget()->GetVideoLabel()->isVisibleTo(&tile));
    camera_button->click();
    EXPECT_FALSE(camera.at(1).at(1).toBool());
    // The second click closes the camera, so the flag turns true and the video label is hidden
    // along with it.
    EXPECT_TRUE(tile.IsCameraClosedByUser());
    EXPECT_FALSE(tile.GetVideoWidget()->GetVideoLabel()->isVisibleTo(&tile));

    // Opened by the presenter, then one click: closed by the user; two
    // more leave it so.
    tile.GetVideoUserWidget()->SetCameraOpenState(true);
    // The setter left the button checked, so this click closes. The next two open and close again,
    // and the flag goes true, false, true.
    camera_button->click();
    EXPECT_TRUE(tile.IsCameraClosedByUser());
    EXPECT_FALSE(camera.last().at(1).toBool());
    camera_button->click();
    camera_button->click();
    EXPECT_TRUE(tile.IsCameraClosedByUser());
    // Two clicks before the presenter's change and three after it make five. The exact count also
    // shows that SetCameraOpenState emits nothing itself.
    EXPECT_EQ(camera.count(), 5);

    QPushButton* micphone_button = tile.GetVideoUserWidget()->GetMicphoneButton();
    // The microphone follows the same rule with a flag of its own: the first click opens, the
    // second closes and sets it.
    micphone_button->click();
    ASSERT_EQ(micphone.count(), 1);
    EXPECT_EQ(micphone.at(0).at(0).toUInt(), 9u);
    EXPECT_TRUE(micphone.at(0).at(1).toBool());
    EXPECT_FALSE(tile.IsMicphoneClosedByUser());
    micphone_button->click();
    EXPECT_FALSE(micphone.last().at(1).toBool());
    EXPECT_TRUE(tile.IsMicphoneClosedByUser());
}

// Without a uid the tile holds the largest 32-bit value instead of 0. A later SetUid must reach
// the video surface too, or the two would disagree about whose picture it is.
TEST_F(TileTest, DefaultTileHasAllBitsUid)
{
    UserWidget tile;
    EXPECT_EQ(tile.GetUid(), 0xffffffffu);
    tile.SetUid(3);
    EXPECT_EQ(tile.GetUid(), 3u);
    EXPECT_EQ(tile.GetVideoWidget()->GetUid(), 3u);
    // winId() creates the native window when there is none yet, so the id is valid although the
    // tile was never shown. It belongs to the video label, not to the tile.
    EXPECT_NE(tile.GetVideoWindowId(), WId(0));
    EXPECT_EQ(tile.GetVideoWindowId(), tile.GetVideoWidget()->GetVideoLabel()->winId());
}

// A member gone (left, its link cut, the lesson over) shows nothing on, on
// support's list and on the tiles alike, and no last frame; what it chose
// itself stays for its return.
TEST_F(TileTest, AMemberGoneOfflineShowsMutedAndCleared)
{
    TAUserWidget listed(nullptr);
    UserWidget tile(QStringLiteral("李雷"), QStringLiteral("学生"), 42);
    // The support strip and the strip inside a tile run through the same steps; the cast gives the
    // list one pointer type.
    for (VideoUserWidget* strip : {static_cast<VideoUserWidget*>(&listed), tile.GetVideoUserWidget()}) {
        strip->SetOnlineState(1);
        strip->SetCameraOpenState(true);
        strip->SetMicphoneOpenState(true);
        // Enabled directly on the button, since the click that follows would otherwise be ignored.
        strip->GetMicphoneButton()->setEnabled(true);
        strip->GetMicphoneButton()->click();  // the member's own choice: microphone closed
        // Opening it by call does not clear the flag that the click set. It also leaves both
        // toggles on, so the checks after going offline see a real change.
        strip->SetMicphoneOpenState(true);
        ASSERT_TRUE(strip->IsMicphoneClosedByUser());

        strip->SetOnlineState(2);
        EXPECT_EQ(strip->GetStateLabel()->text(), QStringLiteral("(离线)"));
        for (QPushButton* button : {strip->GetCameraButton(), strip->GetMicphoneButton()}) {
            EXPECT_FALSE(button->isChecked());
            EXPECT_FALSE(button->isEnabled());
        }
        EXPECT_TRUE(strip->GetCameraButton()->styleSheet().contains("camera_disabled"));
        EXPECT_TRUE(strip->GetMicphoneButton()->styleSheet().contains("micphone_disabled"));
        EXPECT_EQ(strip->GetCameraButton()->toolTip(), QStringLiteral("打开视频"));
        EXPECT_TRUE(strip->IsMicphoneClosedByUser()) << "the member's own choice is kept";
        // Going offline also closes the camera, but no click did it, so it must not count as the
        // user's choice.
        EXPECT_FALSE(strip->IsCameraClosedByUser());

        // Said again of a member still away, the state leaves what the
        // call has said since (its picture came).
        strip->SetCameraOpenState(true);
        strip->SetOnlineState(2);
        EXPECT_TRUE(strip->GetCameraButton()->isChecked());
    }
}

// Unlike the camera and microphone toggles, the settings button is enabled again by the online
// state alone.
TEST_F(TileTest, SupportStripAsksToOpenSettingsAndFollowsTheOnlineState)
{
    TAUserWidget strip(nullptr);
    strip.SetUid(31);
    QPushButton* setting = strip.GetSettingButton();
    EXPECT_FALSE(setting->isEnabled());
    EXPECT_EQ(setting->toolTip(), QStringLiteral("调试"));
    // Index 2 is the third place in the button row, counted from 0.
    EXPECT_EQ(strip.GetButtonLayout()->indexOf(setting), 2);
    EXPECT_TRUE(setting->styleSheet().contains("/default/DeviceTestForm/assistant/setting_disabled.png"));
    strip.SetOnlineState(1);
    EXPECT_TRUE(setting->isEnabled());
    strip.SetOnlineState(0);
    EXPECT_FALSE(setting->isEnabled());
    EXPECT_FALSE(strip.isEnabled());

    QSignalSpy open(&strip, &TAUserWidget::SigOpenSetting);
    // Called directly while the strip is offline and with false, yet the signal must still carry
    // true: the argument is not passed on.
    strip.OnOpenSetting(false);
    strip.SetOnlineState(1);
    setting->click();
    // One call from the direct slot and one from the click, which works only because the strip
    // went online first.
    ASSERT_EQ(open.count(), 2);
    for (const QList<QVariant>& call : open) {
        EXPECT_TRUE(call.at(0).toBool());
        EXPECT_EQ(call.at(1).toUInt(), 31u);
    }
}

// Old and new values have the same length on purpose: both paths have 12 characters and both
// colours 7. An unchanged sheet length then shows that the rule was replaced and not added a
// second time.
TEST_F(TileTest, SurfaceBackgroundsReplaceTheirRule)
{
    VideoWidget surface;
    surface.SetBackgroundImage(QStringLiteral("/a/first.png"));
    surface.SetBackgroundColor(QStringLiteral("#111111"));
    const int length = surface.styleSheet().size();
    surface.SetBackgroundImage(QStringLiteral("/a/other.png"));
    surface.SetBackgroundColor(QStringLiteral("#222222"));
    const QString frame = surface.styleSheet();
    const QString render = surface.GetVideoLabel()->styleSheet();
    EXPECT_EQ(frame.size(), length);
    EXPECT_FALSE(frame.contains("first.png"));
    EXPECT_FALSE(frame.contains("#111111"));
    // The match is on exact text, including the two spaces after the brace, so a change to how the
    // rule is written has to be made here as well.
    EXPECT_TRUE(frame.contains("QFrame {  background-image:url(/a/other.png);}"));
    EXPECT_TRUE(frame.contains("QFrame {  background-color:#222222;}"));
    // The video label gets the same background as the frame around it, under its own selector.
    EXPECT_TRUE(render.contains("QLabel {  background-image:url(/a/other.png);}"));
    EXPECT_TRUE(render.contains("QLabel {  background-color:#222222;}"));
    EXPECT_EQ(render.count("background-image"), 1);
}

TEST_F(TileTest, SurfaceShowsVideoOnlyWhenAskedAndReportsClicks)
{
    VideoWidget surface;
    surface.resize(327, 185);
    surface.show();
    Label* render = surface.GetVideoLabel();
    // Showing the surface must not bring up the video label; it waits for SetVideoVisible.
    EXPECT_FALSE(render->isVisible());
    EXPECT_TRUE(render->testAttribute(Qt::WA_NativeWindow));
    surface.SetVideoVisible(true);
    EXPECT_TRUE(render->isVisible());
    QSignalSpy clicked(&surface, &VideoWidget::SigClicked);
    // Emitting the label's own signal stands for a click on the video and tests only that the
    // surface passes it on.
    emit render->clicked();
    EXPECT_EQ(clicked.count(), 1);

    // The logo sits over the corner, above the video, while the surface
    // shows, and goes with it; it is part of the tile, never a window of
    // its own.
    ASSERT_NE(surface.GetLogo(), nullptr);
    EXPECT_FALSE(surface.GetLogo()->isWindow());
    EXPECT_TRUE(surface.GetLogo()->isVisible());
    surface.hide();
    EXPECT_FALSE(surface.GetLogo()->isVisible());
    surface.show();
    EXPECT_TRUE(surface.GetLogo()->isVisible());
    // Measured within the surface: 7 pixels in from the left and 7 down from the top.
    EXPECT_EQ(surface.GetLogo()->mapTo(&surface, QPoint(0, 0)), QPoint(7, 7));
    surface.move(surface.pos() + QPoint(40, 30));
    // Both sides are taken in screen coordinates after the move, so a logo left behind at its old
    // screen position would be off by (40, 30).
    EXPECT_EQ(surface.GetLogo()->mapToGlobal(QPoint(0, 0)), surface.mapToGlobal(QPoint(7, 7)))
        << "the logo moves with its tile";
}

}  // namespace
}  // namespace velqo
