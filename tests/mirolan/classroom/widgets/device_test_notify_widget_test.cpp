// The device-test notice: one row each for camera, microphone and sound,
// blue when the device works, red with advice when it does not.
#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/classroom/widgets/device_test_notify_widget.h"
#include "mirolan/classroom/widgets/shadow_frame.h"
#include "mirolan/devicetest/notify_item_widget.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Matched against the labels' whole style sheet, so an extra space or property in the widget's
// string makes the comparison fail.
const char kBlue[] = "QLabel{color:#5e85c8;}";
const char kRed[] = "QLabel{color:#da7194;}";

// Expected state of one row. The advice flag stands for failure: it decides whether the
// description shows and also which icon is expected.
struct RowLook {
    const char* text;
    const char* colour;
    bool advice;
};

// Checks one row against its look. advice_text is read only when look.advice is set, so callers
// can pass the device's advice for a working row too.
void ExpectRow(NotifyItemWidget* row, const RowLook& look, const char* advice_text)
{
    const QString folder = UiDirectoryManager()->GetSkinsDirPath() + "/default/ClassRoom/classroom_v2/";
    EXPECT_EQ(row->GetTextLabel()->text(), QString::fromUtf8(look.text));
    EXPECT_EQ(row->GetTextLabel()->styleSheet(), QString::fromLatin1(look.colour));
    // isHidden() reads the label's own flag, not whether it is on screen, so this holds for a
    // notice that was never shown.
    EXPECT_EQ(row->GetDescriptionLabel()->isHidden(), !look.advice) << look.text;
    if (look.advice) {
        EXPECT_EQ(row->GetDescriptionLabel()->text(), QString::fromUtf8(advice_text));
    }
    // The path sits inside a larger style sheet rule, hence contains(). Only the path is compared;
    // the picture is not opened here.
    const QString icon = folder + (look.advice ? "device_test_warn.png" : "device_test_ok.png");
    EXPECT_TRUE(row->GetIconLabel()->styleSheet().contains(icon))
        << row->GetIconLabel()->styleSheet().toStdString();
}

const char kCameraAdvice[] = "请确认摄像头已插入并安装最新驱动，或其它程序正在占用此摄像头";
const char kMicphoneAdvice[] = "未检测到麦克风，请尝试重新插入麦克风或在设备列表中开启";
const char kSoundAdvice[] = "未检测到可用设备或设备异常，请尝试重新插拔耳机、扬声器";

TEST(DeviceTestNotice, RowsFollowTheirDevicesInTheArgumentOrderMicCameraSound)
{
    const RowLook camera_ok{"摄像头正常", kBlue, false};
    const RowLook camera_bad{"摄像头异常", kRed, true};
    const RowLook mic_ok{"话筒正常", kBlue, false};
    const RowLook mic_bad{"话筒异常", kRed, true};
    const RowLook sound_ok{"声音正常", kBlue, false};
    const RowLook sound_bad{"声音异常", kRed, true};
    // Fields follow the constructor's order, microphone first, while the rows start with the
    // camera. The cases with a single failure are the ones that expose swapped arguments: {true,
    // false, true} must turn only the camera row red.
    const struct {
        bool micphone, camera, sound;
    } cases[] = {{true, true, true},
                 {true, false, true},
                 {false, true, true},
                 {true, true, false},
                 {false, false, false}};
    for (const auto& c : cases) {
        DeviceTestNotifyWidget notice(nullptr, c.micphone, c.camera, c.sound);
        ExpectRow(notice.GetCameraItem(), c.camera ? camera_ok : camera_bad, kCameraAdvice);
        ExpectRow(notice.GetMicphoneItem(), c.micphone ? mic_ok : mic_bad, kMicphoneAdvice);
        ExpectRow(notice.GetSoundItem(), c.sound ? sound_ok : sound_bad, kSoundAdvice);
    }
}

TEST(DeviceTestNotice, CardShapeAndRowOrder)
{
    DeviceTestNotifyWidget notice(nullptr, true, false, true);
    EXPECT_TRUE(notice.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(notice.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(notice.testAttribute(Qt::WA_TranslucentBackground));
    ShadowFrame* frame = notice.GetShadowFrame();
    EXPECT_EQ(frame->width(), 234);
    EXPECT_EQ(frame->minimumHeight(), 140);
    EXPECT_TRUE(
        frame->GetImagePath().endsWith("/default/ClassRoom/classroom_v2/device_test_notify_background.png"));
    EXPECT_EQ(notice.GetCloseButton()->size(), QSize(10, 10));
    EXPECT_EQ(frame->layout()->contentsMargins(), QMargins(20, 25, 20, 20));

    // Rows top to bottom: camera, microphone, sound.
    notice.show();
    // y() is meaningful only once show() has run the layout, so the order is checked after it.
    EXPECT_LT(notice.GetCameraItem()->y(), notice.GetMicphoneItem()->y());
    EXPECT_LT(notice.GetMicphoneItem()->y(), notice.GetSoundItem()->y());
}

TEST(DeviceTestNotice, AFailingCameraGrowsTheCardForItsAdvice)
{
    DeviceTestNotifyWidget fine(nullptr, true, true, true);
    DeviceTestNotifyWidget camera(nullptr, true, false, true);
    fine.show();
    camera.show();
    // With no advice the content fits in the frame's minimum height of 140, and the window adds
    // nothing around it.
    EXPECT_EQ(fine.height(), 140);
    EXPECT_GT(camera.height(), fine.height());
    // The advice wraps and is shown whole.
    QLabel* advice = camera.GetCameraItem()->GetDescriptionLabel();
    // A wrapped text needs more than one line's height at its current width; the next check makes
    // sure the label was given all of that height.
    EXPECT_GT(advice->heightForWidth(advice->width()), advice->fontMetrics().height());
    EXPECT_GE(advice->height(), advice->heightForWidth(advice->width()));
    EXPECT_EQ(camera.GetMicphoneItem()->GetTextLabel()->styleSheet(), QString::fromLatin1(kBlue));
}

TEST(DeviceTestNotice, ItsButtonClosesIt)
{
    DeviceTestNotifyWidget notice(nullptr, true, true, true);
    notice.show();
    // click() emits at once, so the result can be read without running an event loop.
    notice.GetCloseButton()->click();
    EXPECT_FALSE(notice.isVisible());
}

// The frame stretches its picture as a nine-patch; without one it paints
// as a plain frame.
TEST(ShadowFrameTest, PaintsItsPictureStretchedWithCornersKept)
{
    QTemporaryDir folder;
    QImage picture(30, 30, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&picture);
        painter.fillRect(0, 0, 10, 10, Qt::red);  // the top-left corner piece
    }
    const QString path = folder.filePath("card.png");
    ASSERT_TRUE(picture.save(path));

    ShadowFrame frame;
    frame.resize(100, 80);
    EXPECT_TRUE(frame.testAttribute(Qt::WA_TranslucentBackground));
    // The mask strips the window type bits, leaving only the hint flags to compare.
    EXPECT_EQ(frame.windowFlags() & ~Qt::WindowType_Mask, Qt::FramelessWindowHint);
    QImage plain = frame.grab().toImage();
    EXPECT_NE(plain.pixelColor(50, 40), QColor(Qt::blue));

    frame.SetImagePath(path);
    // Cuts the 30x30 picture into nine 10x10 pieces. In the 100x80 frame the corners stay 10x10
    // and the centre grows to 80x60. Plain scaling would spread the red to about 33x26, so pixel
    // (15, 5) being blue proves the corner kept its size.
    frame.SetNinePatchPoints(QPoint(10, 10), QPoint(20, 20));
    const QImage drawn = frame.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(15, 5), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(50, 40), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(95, 75), QColor(Qt::blue));

    // A picture that is not there draws nothing and does not fail.
    frame.SetImagePath(folder.filePath("missing.png"));
    // The same frame drew blue here a moment ago, so this also shows that the earlier picture is
    // no longer used.
    EXPECT_NE(frame.grab().toImage().pixelColor(50, 40), QColor(Qt::blue));
}

}  // namespace
}  // namespace velqo
