// Runs on a real X display: video views put their pictures into their X
// windows themselves, and what the server shows is read back from it.
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/video_view.h"
#include "platform/rtcsdk/x_frame_painter.h"
#include "tests/platform/rtcsdk_test_support.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace velqo::test {
namespace {

using namespace rtcsdk;

// What the X server shows of window at point.
QColor ShownAt(WId window, QPoint point)
{
    // Grabs the whole window anew on each call, so a caller that polls sees later changes. A point
    // outside the grabbed picture gives an invalid colour, which equals no real one.
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    return shown.valid(point) ? shown.pixelColor(point) : QColor();
}

// A window that Qt leaves for someone else to draw in.
class Surface : public QWidget {
public:
    Surface()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        // Gives the widget an X window of its own, whose id the painter can draw to.
        setAttribute(Qt::WA_NativeWindow);
        // Takes the widget out of Qt's backing store. Together with the null paint engine and the
        // empty paintEvent it keeps Qt from painting over what was put there.
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(0, 0, 100, 100);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// The right half starts at width / 2: a picture 200 wide has left in columns 0 to 99 and right
// from 100 on.
QImage Filled(QSize size, QColor left, QColor right)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(left);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            picture.setPixelColor(x, y, right);
    return picture;
}

TEST(XFramePainterTest, PutsThePictureAtItsPlaceAndBlackAroundIt)
{
    Surface surface;
    surface.show();
    // X keeps nothing drawn into a window that isn't mapped yet, so the first Put has to wait for
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    std::unique_ptr<XFramePainter> painter = XFramePainter::ForWindow(static_cast<uint32_t>(surface.winId()));
    ASSERT_NE(painter, nullptr);
    const QSize view(100, 100);
    // Points are in the window's pixels, and place may reach beyond it. Put at x = -50, the
    // picture 200 wide shows its column 60 (blue) at window x 10 and column 140 (yellow) at x 90.
    // The picture 50 high at y = 25 covers rows 25 to 74, which leaves rows 10 and 90 black.
    const struct {
        const char* name;
        QImage picture;
        QRect place;
        std::vector<std::pair<QPoint, QColor>> expected;
    } cases[] = {
        {"the window filled",
         Filled(view, Qt::red, Qt::red),
         QRect(0, 0, 100, 100),
         {{{2, 2}, Qt::red}, {{97, 97}, Qt::red}}},
        {"bars above and below",
         Filled({100, 50}, Qt::green, Qt::green),
         QRect(0, 25, 100, 50),
         {{{50, 10}, Qt::black}, {{50, 50}, Qt::green}, {{50, 90}, Qt::black}}},
        {"cut off at both sides",
         Filled({200, 100}, Qt::blue, Qt::yellow),
         QRect(-50, 0, 200, 100),
         {{{10, 50}, Qt::blue}, {{90, 50}, Qt::yellow}}},
        {"no picture: all black", QImage(), QRect(), {{{50, 50}, Qt::black}, {{2, 97}, Qt::black}}},
    };
    // The cases share one window, so each also checks that the picture before is gone: the bars
    // must turn black over red, and the last case must wipe out blue and yellow.
    for (const auto& c : cases) {
        painter->Put(c.picture, c.place, view);
        for (const auto& expected : c.expected) {
            const QPoint point = expected.first;
            const QColor colour = expected.second;
            // The server draws in its own time, so the colour is polled for.
            EXPECT_TRUE(WaitUntil([&] { return ShownAt(surface.winId(), point) == colour; }, 2000))
                << c.name << " at " << point.x() << "," << point.y() << ": "
                << ShownAt(surface.winId(), point).name().toStdString();
        }
    }
    // Closed (its window going), the painter puts nothing more.
    painter->Close();
    // The last case left the window black, so a red picture that still got through would show.
    painter->Put(Filled(view, Qt::red, Qt::red), QRect(0, 0, 100, 100), view);
    QTest::qWait(100);
    EXPECT_EQ(ShownAt(surface.winId(), {50, 50}), QColor(Qt::black));
}

// The camera's preview as the server shows it: the view's last picture,
// drawn again when the window is shown after it was hidden.
TEST(VideoViewOnXTest, TheWindowShowsTheLastPictureAndGetsItBackWhenShownAgain)
{
    UseTestDevicesOnly();
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(0, 0, 320, 180);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    RtcEventRecorder events;
    EnginePtr engine = MakeEngine(&events);
    VideoCanvas canvas;
    // The canvas carries the X window's id in its pointer field, not the address of the QWidget.
    canvas.view = reinterpret_cast<void*>(window.winId());
    canvas.render_mode = kRenderFit;
    ASSERT_EQ(engine->SetupLocalVideo(canvas), kRtcOk);
    ASSERT_EQ(engine->EnableVideo(), kRtcOk);
    ASSERT_EQ(engine->StartPreview(), kRtcOk);
    auto* view = window.findChild<VideoView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !view->LastFrame().isNull(); }));
    // The bars (left alone by the moving corner, at the bottom right).
    const QPoint points[] = {{320 * 5 / 14, 60}, {320 * 9 / 14, 60}, {320 / 14, 60}};
    // Takes the newest frame on each try, since the preview keeps moving between the two reads.
    // The same point is looked up in frame and window, and each colour channel may differ by up to
    // 8: a drawn 200 passes as 192 to 208.
    const auto shows_last = [&] {
        const QImage last = view->LastFrame();
        for (const QPoint& point : points) {
            const QColor drawn = last.pixelColor(point);
            const QColor shown = ShownAt(view->winId(), point);
            if (drawn.isValid() != shown.isValid() || std::abs(drawn.red() - shown.red()) > 8 ||
                std::abs(drawn.green() - shown.green()) > 8 || std::abs(drawn.blue() - shown.blue()) > 8)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(WaitUntil(shows_last, 5000));
    // A black frame in a black window would match too; this makes sure that a real picture was
    // compared.
    const QColor bar = view->LastFrame().pixelColor(points[0]);
    EXPECT_GT(bar.red() + bar.green() + bar.blue(), 200) << bar.name().toStdString();

    // Stopped before hiding, so that no new camera picture can fill the window later and pass for
    // the redraw.
    ASSERT_EQ(engine->StopPreview(), kRtcOk);
    QTest::qWait(200);  // the last pictures on their way
    window.hide();
    QTest::qWait(100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(WaitUntil(shows_last, 5000)) << "uncovered, the view draws its last picture again";
}

}  // namespace
}  // namespace velqo::test
