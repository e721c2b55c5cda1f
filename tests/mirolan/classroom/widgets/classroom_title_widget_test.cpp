// The classroom title bar: network pictures, lock screen, the device-test
// badge and notice, the window buttons and its signals.
#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/push_button_base.h"
#include "mirolan/classroom/widgets/classroom_title_widget.h"
#include "mirolan/classroom/widgets/device_test_notify_widget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Drives a ClassroomTitleWidget through its setters, slots and buttons and checks the outcome in
// style sheets, geometry, visibility and emitted signals. Expected picture paths start with the
// skin folder built here, so they hold wherever the skins are installed. Two pieces of state carry
// over between calls: the network picture, which some reports leave as it was, and the device-test
// notice, which a result creates, hovering shows or hides, and CloseDeviceTestReusltNotify drops.
// The final test pins the order of the class's own signals and slots.
QString Folder()
{
    return UiDirectoryManager()->GetSkinsDirPath() + "/default/ClassRoom/classroom_v2/";
}

// Gives each test a new title bar inside a shown window, which the isVisible checks rely on. The
// window is the bar's parent and deletes it, so no tear-down is needed.
class TitleBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_.resize(1200, 80);
        title_ = new ClassroomTitleWidget(&window_);
        title_->setGeometry(0, 0, 1200, 70);
        window_.show();
    }

    // Emits the button's own hover signals in place of real mouse movement, so the result does not
    // depend on where the pointer is.
    void Hover(bool in)
    {
        emit(in ? title_->GetDeviceTestButton()->SigMouseIn() : title_->GetDeviceTestButton()->SigMouseOut());
    }

    QWidget window_;
    ClassroomTitleWidget* title_ = nullptr;
};

TEST_F(TitleBarTest, NetworkQualityPicksItsPictureOrKeepsTheOld)
{
    QPushButton* network = title_->GetNetworkButton();
    EXPECT_FALSE(network->isEnabled());
    EXPECT_EQ(network->styleSheet(),
              "QPushButton {  background-image:url(" + Folder() + "network_7.png);  border:none;}");
    // The rows build on each other, since a quality without a picture keeps the one from the row
    // before: 7 and -2 still show network_1.png, and 100 still shows network_3.png. The value 0
    // comes first, while the initial network_7.png is showing, and -1 selects the disconnected
    // picture.
    const struct {
        int quality;
        const char* picture;
    } cases[] = {
        {0, "network_7.png"},  {6, "network_6.png"},          {1, "network_1.png"}, {7, "network_1.png"},
        {-2, "network_1.png"}, {-1, "network_disconnet.png"}, {3, "network_3.png"}, {100, "network_3.png"},
    };
    for (const auto& c : cases) {
        title_->OnNetworkQuality(c.quality);
        // The closing parenthesis is part of the search, so the file name has to end the url.
        EXPECT_TRUE(network->styleSheet().contains(Folder() + QString::fromLatin1(c.picture) + ")"))
            << c.quality << " " << network->styleSheet().toStdString();
    }
    title_->OnNetworkQuality(4);
    // The whole sheet is compared here. A report writes it without the spaces that the initial
    // sheet above has.
    EXPECT_EQ(network->styleSheet(),
              "QPushButton{background-image:url(" + Folder() + "network_4.png);border:none;}");
}

// Back, the cross of the lost connection gives way to the picture of no
// report yet; what was reported since the loss, or without one, stays.
TEST_F(TitleBarTest, TheCrossOfALostConnectionGoesOnceBackAndNothingElseDoes)
{
    QPushButton* network = title_->GetNetworkButton();
    const auto shows = [&](const char* picture) {
        return network->styleSheet().contains(Folder() + QString::fromLatin1(picture) + ")");
    };
    // No loss came before this call, so the initial picture stays.
    title_->OnNetworkBack();
    EXPECT_TRUE(shows("network_7.png")) << network->styleSheet().toStdString();
    title_->OnNetworkQuality(-1);
    title_->OnNetworkBack();
    EXPECT_TRUE(shows("network_7.png")) << network->styleSheet().toStdString();
    title_->OnNetworkQuality(2);
    title_->OnNetworkBack();
    EXPECT_TRUE(shows("network_2.png")) << "a report is no loss";
    // A loss followed by a real report: 5 has already replaced the cross, so coming back must not
    // reset the picture to network_7.png.
    title_->OnNetworkQuality(-1);
    title_->OnNetworkQuality(5);
    title_->OnNetworkBack();
    EXPECT_TRUE(shows("network_5.png")) << "reported since the loss";
    title_->OnNetworkQuality(-1);
    // Unlike 5 above, a 0 after the loss does not count as a report, so OnNetworkBack still ends
    // at network_7.png.
    title_->OnNetworkQuality(0);
    title_->OnNetworkBack();
    EXPECT_TRUE(shows("network_7.png")) << "an unknown quality keeps the cross until back";
}

// The tool tip always names the state the padlock shows; only a click
// tells the lesson.
TEST_F(TitleBarTest, LockScreenClicksSignalAndTheStateSetterIsSilentButRetitles)
{
    QCheckBox* lock = title_->GetLockScreenCheckBox();
    QSignalSpy locked(title_, &ClassroomTitleWidget::SigLockScreen);
    EXPECT_EQ(lock->toolTip(), QStringLiteral("霸屏已关闭"));
    lock->click();
    ASSERT_EQ(locked.count(), 1);
    EXPECT_TRUE(locked.at(0).at(0).toBool());
    EXPECT_EQ(lock->toolTip(), QStringLiteral("霸屏已开启"));
    lock->click();
    EXPECT_FALSE(locked.at(1).at(0).toBool());
    EXPECT_EQ(lock->toolTip(), QStringLiteral("霸屏已关闭"));

    // The setter changes the box and its tool tip but emits nothing, so the count stays at the 2
    // from the clicks. This lets a state be applied without being announced as a user's action.
    title_->SetLockScreenState(true);
    EXPECT_TRUE(lock->isChecked());
    EXPECT_EQ(locked.count(), 2);
    EXPECT_EQ(lock->toolTip(), QStringLiteral("霸屏已开启"));
    // The default argument is false, so a call without one switches the lock off.
    title_->SetLockScreenState();
    EXPECT_FALSE(lock->isChecked());
    EXPECT_EQ(lock->toolTip(), QStringLiteral("霸屏已关闭"));

    title_->EnableLockScreen(false);
    EXPECT_FALSE(lock->isEnabled());
    // Here too the default is false: called bare, SetLockScreenVisible hides the box.
    title_->SetLockScreenVisible();
    EXPECT_FALSE(lock->isVisible());
    title_->SetLockScreenVisible(true);
    EXPECT_TRUE(lock->isVisible());
}

TEST_F(TitleBarTest, ClicksBecomeSignals)
{
    QSignalSpy closing(title_, &ClassroomTitleWidget::SigCloseWidget);
    QSignalSpy minimizing(title_, &ClassroomTitleWidget::SigMinimizeWidget);
    QSignalSpy exiting(title_, &ClassroomTitleWidget::SigExitClassroom);
    QSignalSpy assist(title_, &ClassroomTitleWidget::SigRemoteAssist);
    QSignalSpy device(title_, &ClassroomTitleWidget::SigDeviceTest);
    title_->GetCloseButton()->click();
    title_->GetMinimizeButton()->click();
    title_->GetExitButton()->click();
    title_->GetRemoteAssistButton()->click();
    title_->GetDeviceTestButton()->click();
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(minimizing.count(), 1);
    EXPECT_EQ(exiting.count(), 1);
    EXPECT_EQ(assist.count(), 1);
    ASSERT_EQ(device.count(), 1);
    // The device-test signal carries a bool, and a click sends true.
    EXPECT_TRUE(device.at(0).at(0).toBool());

    // Without an argument this disables the buttons. A click on a disabled button does nothing, so
    // the close count stays at 1.
    title_->EnableMinimizeAndClose();
    title_->GetCloseButton()->click();
    EXPECT_EQ(closing.count(), 1);
    title_->EnableExitClassroom(false);
    EXPECT_FALSE(title_->GetExitButton()->isEnabled());
}

TEST_F(TitleBarTest, TextsIconAndWindowButtons)
{
    title_->SetTitle(QStringLiteral("数学 第三课"));
    title_->SetRemainTimeText(QStringLiteral("00:45:00"));
    EXPECT_EQ(title_->GetTitleLabel()->text(), QStringLiteral("数学 第三课"));
    // The remaining time has no label of its own; it is the text of the exit button.
    EXPECT_EQ(title_->GetExitButton()->text(), QStringLiteral("00:45:00"));
    title_->SetIcon(QStringLiteral("/x/logo.png"));
    EXPECT_EQ(title_->GetLogoFrame()->styleSheet(), "QFrame{background-image:url(/x/logo.png);}");

    EXPECT_EQ(title_->GetCloseButton()->toolTip(), QStringLiteral("关闭"));
    EXPECT_EQ(title_->GetMinimizeButton()->toolTip(), QStringLiteral("最小化"));
    // Compares the length of the sheet, not its text. The folder occurs twice, once for each
    // picture, and the rest comes to 259 + 27 - 4 = 282 characters.
    EXPECT_EQ(title_->GetCloseButton()->styleSheet().size(),
              259 + 2 * Folder().size() + QString("close.pngclose_disabled.png").size() - 4);
    // Called bare, it hides both buttons and the separator together.
    title_->SetMinisizeAndCloseVisible();
    EXPECT_FALSE(title_->GetMinimizeButton()->isVisible());
    EXPECT_FALSE(title_->GetCloseButton()->isVisible());
    EXPECT_FALSE(title_->GetSeperatorButton()->isVisible());
    title_->SetMinisizeAndCloseVisible(true);
    EXPECT_TRUE(title_->GetSeperatorButton()->isVisible());
}

TEST_F(TitleBarTest, LayoutSizesAndFramesFollowTheHeight)
{
    EXPECT_EQ(title_->height(), 70);
    EXPECT_EQ(title_->GetLogoFrame()->size(), QSize(160, 70));
    EXPECT_EQ(title_->GetRightFrame()->size(), QSize(327, 70));
    EXPECT_EQ(title_->GetExitButton()->size(), QSize(121, 36));
    EXPECT_EQ(title_->GetDeviceTestButton()->size(), QSize(40, 40));
    EXPECT_EQ(title_->GetBadge()->size(), QSize(14, 14));
    EXPECT_TRUE(title_->GetBadge()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // isHidden tests the badge's own flag, whereas isVisible also depends on its parents being
    // shown.
    EXPECT_TRUE(title_->GetBadge()->isHidden());
    EXPECT_EQ(title_->GetRightLayout()->spacing(), 10);
    // Margins of 15 above and below leave 70 - 30 = 40 of the height, exactly what the device-test
    // button needs.
    EXPECT_EQ(title_->GetRightLayout()->contentsMargins(), QMargins(5, 15, 20, 15));

    title_->setFixedHeight(55);
    // Rendering happens inside this call, so the frame sizes below are read after a paint at the
    // new height, without running an event loop.
    title_->grab();  // paints it
    EXPECT_EQ(title_->GetLeftFrame()->height(), 55);
    EXPECT_EQ(title_->GetRightFrame()->size(), QSize(327, 55));
}

TEST_F(TitleBarTest, HoverBeforeAnyResultDoesNothing)
{
    Hover(true);
    Hover(false);
    // The notice is created by a result, not by hovering, so the pointer has to be null until
    // then.
    EXPECT_EQ(title_->GetDeviceTestNotify(), nullptr);
    EXPECT_TRUE(title_->GetBadge()->isHidden());
}

TEST_F(TitleBarTest, AResultShowsBadgeAndNoticeUnderTheButton)
{
    title_->OnDeviceTestResult(true, false, true);
    DeviceTestNotifyWidget* notice = title_->GetDeviceTestNotify();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->parent(), title_);
    EXPECT_TRUE(notice->isVisible());
    // Although the title bar is its parent, the notice is a window of its own, so its position is
    // in screen coordinates.
    EXPECT_TRUE(notice->isWindow());
    PushButtonBase* button = title_->GetDeviceTestButton();
    // The middle of the button's lower edge, on the screen. The notice starts 90 to the left of
    // it: for a foot at x 1020, its left edge is at 930.
    const QPoint foot = button->mapToGlobal(QPoint(button->width() / 2, button->height()));
    EXPECT_EQ(notice->pos(), QPoint(foot.x() - 90, foot.y()));

    QPushButton* badge = title_->GetBadge();
    EXPECT_TRUE(badge->isVisible());
    // The position is in the title bar's coordinates. Starting at 30 on a button 40 wide, the
    // badge of 14 reaches 4 past the button's right edge.
    EXPECT_EQ(badge->pos(), button->mapTo(title_, QPoint(30, 0)));
    EXPECT_EQ(badge->styleSheet(),
              "QPushButton {  background-image:url(" + Folder() + "device_test_warn.png);  border:none;}");

    Hover(false);
    // Leaving the button hides the notice but keeps the object, and entering again shows the same
    // one.
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(title_->GetDeviceTestNotify(), notice);
    Hover(true);
    EXPECT_TRUE(notice->isVisible());
}

TEST_F(TitleBarTest, AllDevicesWorkingStillShowsANoticeAndAnEmptyBadge)
{
    title_->OnDeviceTestResult(true, true, true);
    ASSERT_NE(title_->GetDeviceTestNotify(), nullptr);
    EXPECT_TRUE(title_->GetDeviceTestNotify()->isVisible());
    // The badge is shown even when nothing is wrong; only its missing picture tells this case from
    // a warning, so visibility alone says nothing about the devices.
    EXPECT_TRUE(title_->GetBadge()->isVisible());
    EXPECT_EQ(title_->GetBadge()->styleSheet(),
              "QPushButton {  background-image:none;  border:none;  background-color:none;}");
}

TEST_F(TitleBarTest, ANewResultReplacesTheNoticeAndClosingForgetsIt)
{
    title_->OnDeviceTestResult(false, false, false);
    // QPointer turns null when its object is deleted, which makes the moment of deletion
    // observable.
    QPointer<DeviceTestNotifyWidget> first = title_->GetDeviceTestNotify();
    title_->OnDeviceTestResult(true, true, true);
    QPointer<DeviceTestNotifyWidget> second = title_->GetDeviceTestNotify();
    EXPECT_NE(first.data(), second.data());
    // The replaced notice is deleted through a deferred event. No event loop runs here, so those
    // events are delivered by hand before checking that the first notice is gone and the second is
    // not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());

    title_->CloseDeviceTestReusltNotify();
    // The bar forgets the notice at once, while the object lives on, hidden, until the deferred
    // delete is delivered. Hovering in between must not bring it back.
    EXPECT_EQ(title_->GetDeviceTestNotify(), nullptr);
    EXPECT_FALSE(second->isVisible());
    Hover(true);
    EXPECT_EQ(title_->GetDeviceTestNotify(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}

TEST_F(TitleBarTest, TheNoticeClosesItselfFromItsButton)
{
    title_->OnDeviceTestResult(true, true, false);
    DeviceTestNotifyWidget* notice = title_->GetDeviceTestNotify();
    notice->GetCloseButton()->click();
    // The notice's own button merely hides it. The bar still holds the pointer, so hovering shows
    // it again, unlike after CloseDeviceTestReusltNotify.
    EXPECT_FALSE(notice->isVisible());
    Hover(true);
    EXPECT_TRUE(notice->isVisible());
}

// Starting at methodOffset leaves out inherited methods. A slot with a default argument is listed
// twice, with and without the parameter, as with SetLockScreenVisible(bool) and
// SetLockScreenVisible().
QStringList OwnMethods(const QMetaObject* meta)
{
    QStringList methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    return methods;
}

TEST(TitleBarShape, SignalsAndSlotsInTheirOrder)
{
    EXPECT_EQ(OwnMethods(&ClassroomTitleWidget::staticMetaObject),
              (QStringList{"SigCloseWidget()",
                           "SigMinimizeWidget()",
                           "SigExitClassroom()",
                           "SigLockScreen(bool)",
                           "SigRemoteAssist()",
                           "SigDeviceTest(bool)",
                           "SetTitle(QString)",
                           "SetLockScreenVisible(bool)",
                           "SetLockScreenVisible()",
                           "SetRemainTimeText(QString)",
                           "EnableExitClassroom(bool)",
                           "EnableExitClassroom()",
                           "EnableMinimizeAndClose(bool)",
                           "EnableMinimizeAndClose()",
                           "EnableLockScreen(bool)",
                           "EnableLockScreen()",
                           "SetLockScreenState(bool)",
                           "SetLockScreenState()",
                           "OnNetworkQuality(int)",
                           "OnDeviceTestResult(bool,bool,bool)",
                           "SetMinisizeAndCloseVisible(bool)",
                           "SetMinisizeAndCloseVisible()",
                           "SetIcon(QString)",
                           "OnTest()",
                           "OnLockScreen(bool)",
                           "OnDeviceTestMouseIn()",
                           "OnDeviceTestMouseOut()",
                           "CloseDeviceTestReusltNotify()",
                           "OnDeviceTest()"}));
}

}  // namespace
}  // namespace velqo
