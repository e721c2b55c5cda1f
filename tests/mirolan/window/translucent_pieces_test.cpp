// The small top-level pieces with a see-through background (the board's
// text box, the device-test notice, the download list, the tool tip, the
// video stickers), on the bare X display of the suite: without a compositor
// they are drawn opaque, where a translucent window would show black.
#include "mirolan/board/paint_text.h"
#include "mirolan/classroom/widgets/device_test_notify_widget.h"
#include "mirolan/classroom/widgets/video_sticker_widget.h"
#include "mirolan/window/download_widget.h"

#include "libuiparts/tool_tip_widget.h"

#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/played_compositor.h"
#include "tests/support/wait_until.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velqo {
namespace {

// The name labels failures and, with spaces turned into underscores, the kept screenshot. make
// returns a new widget that the caller owns; the test calls it twice per piece, once with a
// compositor and once without.
struct Piece {
    const char* what;
    std::function<QWidget*()> make;
};

const Piece kPieces[] = {
    {"text box", [] { return new PaintTextDialog(nullptr, Qt::red); }},
    {"device-test notice", [] { return new DeviceTestNotifyWidget(nullptr, true, false, true); }},
    {"download list", [] { return new DownloadWidget(); }},
    {"tool tip",
     [] {
         auto* tip = new ToolTipWidget();
         QString text = QStringLiteral("课件");
         tip->SetTipText(text);
         tip->resize(160, 48);
         return tip;
     }},
    {"video stickers",
     [] {
         auto* stickers = new VideoStickerWidget();
         stickers->InitializeWindow();
         return stickers;
     }},
};

// Share of black pixels in what the screen shows of the window.
double BlackShare(QWidget& window)
{
    // The pixels are taken from the screen at the window's place, not from the widget's own
    // rendering, because only the screen shows what a see-through background turns into.
    const QRect area = window.frameGeometry();
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // A failed grab counts as fully black, so it cannot pass for a good picture.
    if (shown.isNull())
        return 1.0;
    // Greys below 16 of 255 count as black. A window of 160 by 48 has 7680 pixels, so it stays
    // under a limit of 0.05 with at most 383 black ones.
    qint64 black = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            black += qGray(shown.pixel(x, y)) < 16 ? 1 : 0;
    return double(black) / (double(shown.width()) * shown.height());
}

TEST(TranslucentPieces, SeeThroughOnlyWhereACompositorRunsAndNeverBlackWithoutOne)
{
    for (const Piece& piece : kPieces) {
        SCOPED_TRACE(piece.what);
        {
            // The inner scope ends both the composed widget and the compositor before the bare
            // widget is made. Without it the second widget would be built while a compositor still
            // seemed to run.
            test::PlayedCompositor compositor;
            ASSERT_TRUE(compositor.Held());
            std::unique_ptr<QWidget> composed(piece.make());
            EXPECT_TRUE(composed->testAttribute(Qt::WA_TranslucentBackground));
        }
        // Built anew instead of reusing the first widget, so the background is chosen afresh
        // without a compositor.
        std::unique_ptr<QWidget> bare(piece.make());
        EXPECT_FALSE(bare->testAttribute(Qt::WA_TranslucentBackground));
        bare->move(40, 40);
        bare->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bare.get()));
        // Shown where asked once a window manager, when there is one, has
        // placed it.
        EXPECT_TRUE(test::WaitUntil([&] { return BlackShare(*bare) < 0.05; }, 3000))
            << "black share " << BlackShare(*bare);
        test::KeepScreen(QStringLiteral("piece_") + QString::fromLatin1(piece.what).replace(' ', '_'));
    }
}

TEST(TranslucentPieces, TheTextBoxIsPaperWhiteUnderItsTextWithoutACompositor)
{
    PaintTextDialog box(nullptr, Qt::red);
    box.SetTextColor(Qt::black);
    box.move(60, 60);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto* edit = box.findChild<QTextEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("Mirolan"));
    // Lets the event loop run so that the typed text is painted before the screen is grabbed.
    QTest::qWait(100);
    const QRect area = box.frameGeometry();
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shown.isNull());
    int white = 0;
    int ink = 0;
    // The outermost pixel on each side is skipped, so a thin border counts neither as paper nor as
    // ink.
    for (int y = 1; y < shown.height() - 1; ++y) {
        for (int x = 1; x < shown.width() - 1; ++x) {
            const int grey = qGray(shown.pixel(x, y));
            // Greys from 100 to 250, such as the smoothed edges of letters, count for neither
            // side.
            white += grey > 250;
            ink += grey < 100;
        }
    }
    // More than half of the inner area must be white: for a box of 200 by 100 that is more than
    // 198 * 98 / 2 = 9702 pixels.
    EXPECT_GT(white, (shown.width() - 2) * (shown.height() - 2) / 2) << "paper-white under the text";
    EXPECT_GT(ink, 0) << "the typed text shows";
    test::KeepScreen(QStringLiteral("piece_text_box_typed"));
}

}  // namespace
}  // namespace velqo
