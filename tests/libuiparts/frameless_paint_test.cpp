/*
 * Checks the look of the frameless windows by rendering them into images and comparing pixels. The
 * shadow is compared with ReferenceShadow, a plain drawing without caching, and the body of
 * NoDropShadowWidget with LayeredWindow, which paints each layer in full. Other tests cover window
 * flags, margins, the edge cache in ShadowPainter and a window embedded in a parent. The
 * comparisons are exact, so the references must keep the same scaling mode and corner radius as
 * the widgets.
 */
#include "libuiparts/drag_widget.h"
#include "libuiparts/drop_shadow_widget.h"
#include "libuiparts/move_widget.h"
#include "libuiparts/no_drop_shadow_widget.h"
#include "libuiparts/no_shadow_move_widget.h"
#include "libuiparts/resize_shadow_widget.h"
#include "libuiparts/shadow_move_widget.h"
#include "libuiparts/shadow_painter.h"
#include "libuiparts/shadow_window.h"
#include "tests/support/wait_until.h"

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace velqo {
namespace {

QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; the transparent fill lets untouched pixels count as
    // unpainted.
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

bool FullyTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// The shadow band drawn the plain way: every edge scaled on the spot.
QImage ReferenceShadow(const QSize& size)
{
    // The order matters below: 0 to 3 are the left, right, top and bottom edges, 4 to 7 the
    // corners.
    const char* paths[] = {":/shadow/shadow_left",        ":/shadow/shadow_right",
                           ":/shadow/shadow_top",         ":/shadow/shadow_bottom",
                           ":/shadow/shadow_left_top",    ":/shadow/shadow_right_top",
                           ":/shadow/shadow_left_bottom", ":/shadow/shadow_right_bottom"};
    QPixmap img[8];
    for (int i = 0; i < 8; ++i)
        img[i] = QPixmap(paths[i]);
    const int w = size.width();
    const int h = size.height();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Corners keep their 10 x 10 size. The edges fill what is left between them, w - 20 or h - 20
    // long, so nothing overlaps.
    p.drawPixmap(QRectF(0, 0, 10, 10), img[4], QRectF(img[4].rect()));
    p.drawPixmap(QRectF(w - 10, 0, 10, 10), img[5], QRectF(img[5].rect()));
    p.drawPixmap(QRectF(0, h - 10, 10, 10), img[6], QRectF(img[6].rect()));
    p.drawPixmap(QRectF(w - 10, h - 10, 10, 10), img[7], QRectF(img[7].rect()));
    const auto edge = [&](const QPixmap& source, int sw, int sh, const QRectF& target) {
        // Scaling without smoothing gives pixels that can be compared exactly; a smooth mode here
        // would differ from the widget.
        const QPixmap scaled = source.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        p.drawPixmap(target, scaled, QRectF(scaled.rect()));
    };
    edge(img[0], 10, h - 20, QRectF(0, 10, 10, h - 20));
    edge(img[1], 10, h - 20, QRectF(w - 10, 10, 10, h - 20));
    edge(img[2], w - 20, 10, QRectF(10, 0, w - 20, 10));
    edge(img[3], w - 20, 10, QRectF(10, h - 10, w - 20, 10));
    p.end();
    return image;
}

TEST(FramelessWindows, FlagsTranslucencyAndMargins)
{
    // Each row owns its window, so all eight exist until the test ends.
    struct Case {
        const char* name;
        std::unique_ptr<QWidget> window;
        Qt::WindowType type;
        bool system_menu;
        bool translucent;
    };
    Case cases[] = {
        {"DropShadowWidget", std::make_unique<DropShadowWidget>(), Qt::Dialog, false, true},
        {"NoDropShadowWidget", std::make_unique<NoDropShadowWidget>(), Qt::Dialog, false, false},
        {"MoveWidget", std::make_unique<MoveWidget>(), Qt::Dialog, false, true},
        {"NoShadowMoveWidget", std::make_unique<NoShadowMoveWidget>(), Qt::Dialog, false, false},
        {"ShadowMoveWidget", std::make_unique<ShadowMoveWidget>(), Qt::Dialog, false, false},
        {"ResizeShadowWidget", std::make_unique<ResizeShadowWidget>(), Qt::Window, true, true},
        {"DragWidget", std::make_unique<DragWidget>(), Qt::Window, true, false},
        {"ShadowWindow", std::make_unique<ShadowWindow>(), Qt::Tool, false, true},
    };
    for (Case& c : cases) {
        const Qt::WindowFlags flags = c.window->windowFlags();
        EXPECT_EQ(c.window->windowType(), c.type) << c.name;
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint)) << c.name;
        EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), c.system_menu) << c.name;
        // The true for DropShadowWidget holds where translucent windows can show; the compositor
        // probe test expects false on a bare X display.
        EXPECT_EQ(c.window->testAttribute(Qt::WA_TranslucentBackground), c.translucent) << c.name;
        EXPECT_TRUE(c.window->hasMouseTracking()) << c.name;
    }
    DropShadowWidget shadowed;
    NoDropShadowWidget plain;
    // Default margins: 5 with a shadow, 0 without.
    EXPECT_EQ(shadowed.shadowWidth(), 5);
    EXPECT_EQ(shadowed.shadowHeight(), 5);
    EXPECT_EQ(plain.shadowWidth(), 0);
    EXPECT_EQ(plain.shadowHeight(), 0);
    EXPECT_NE(ShadowWindow().layout(), nullptr);
}

TEST(FramelessWindows, ShadowRectInsetsByTheMargins)
{
    DropShadowWidget window;
    window.resize(200, 100);
    window.setShadowWidth(5);
    window.setShadowHeight(8);
    // QRect's corner points are inclusive: in a 200 x 100 window the right is 199 - 5 = 194 and
    // the bottom 99 - 8 = 91.
    EXPECT_EQ(window.shadowRect(), QRect(QPoint(5, 8), QPoint(194, 91)));
}

TEST(FramelessWindows, ShadowOnlyAbove45By45)
{
    // Both sides must exceed 45: a length of 400 does not make up for a width of 45, while 46 x 46
    // is enough.
    for (const QSize size : {QSize(45, 400), QSize(400, 45), QSize(45, 45)}) {
        DropShadowWidget window;
        window.resize(size);
        EXPECT_TRUE(FullyTransparent(Render(window))) << size.width() << "x" << size.height();
    }
    for (const QSize size : {QSize(46, 46), QSize(300, 120)}) {
        DropShadowWidget window;
        window.resize(size);
        const QImage image = Render(window);
        // Needed beside the comparison: if the shadow images failed to load, both pictures would
        // be blank and equal.
        EXPECT_FALSE(FullyTransparent(image));
        EXPECT_EQ(image, ReferenceShadow(size)) << size.width() << "x" << size.height();
    }
    DropShadowWidget disabled;
    disabled.resize(100, 100);
    disabled.enableDropShadow(false);
    EXPECT_TRUE(FullyTransparent(Render(disabled)));
}

TEST(FramelessWindows, RepaintsAfterResizeMatchTheNewSize)
{
    // Cached edges must follow the size: paint, resize, paint again.
    DropShadowWidget window;
    // Going back to 120 x 80 catches edges left over from the larger size, and the step to 81
    // changes the height alone, so the side edges must be rescaled while the top and bottom keep
    // their length.
    for (const QSize size : {QSize(120, 80), QSize(300, 200), QSize(120, 80), QSize(120, 81)}) {
        window.resize(size);
        EXPECT_EQ(Render(window), ReferenceShadow(size)) << size.width() << "x" << size.height();
    }
}

TEST(ShadowPainter, ScalesEachEdgeOncePerLength)
{
    ShadowPainter painter;
    // The length runs along the edge: 200 gives a left edge of 10 x 200, and 300 gives a top edge
    // of 300 x 10.
    const QPixmap first = painter.ScaledEdge(ShadowPainter::kLeft, 200);
    EXPECT_EQ(first.size(), QSize(10, 200));
    // An equal cacheKey means the same pixmap was handed out again, not an equal copy scaled anew.
    EXPECT_EQ(painter.ScaledEdge(ShadowPainter::kLeft, 200).cacheKey(), first.cacheKey());
    const QPixmap top = painter.ScaledEdge(ShadowPainter::kTop, 300);
    EXPECT_EQ(top.size(), QSize(300, 10));
    EXPECT_EQ(painter.ScaledEdge(ShadowPainter::kLeft, 200).cacheKey(), first.cacheKey())
        << "edges are cached independently";
    EXPECT_NE(painter.ScaledEdge(ShadowPainter::kLeft, 201).cacheKey(), first.cacheKey());
}

TEST(FramelessWindows, NoDropShadowWidgetPaintsAWhiteBody)
{
    // The points at (2, 30) and (50, 0) lie in the outer 10 pixels where a shadow would be drawn.
    // With zero margins the body covers them, so the flag must make no difference.
    for (const bool shadow : {true, false}) {
        NoDropShadowWidget window;
        window.resize(100, 60);
        window.enableDropShadow(shadow);
        const QImage image = Render(window);
        for (const QPoint p : {QPoint(50, 30), QPoint(2, 30), QPoint(97, 57), QPoint(50, 0)})
            EXPECT_EQ(image.pixel(p), qRgba(255, 255, 255, 255)) << shadow << " " << p.x() << "," << p.y();
    }
}

TEST(FramelessWindows, LayoutMarginIsZeroWhileMaximized)
{
    DropShadowWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.resize(300, 200);
    window.show();
    // Showing the window has already applied the default margin of 5 to the layout.
    EXPECT_EQ(layout->contentsMargins(), QMargins(5, 5, 5, 5));
    window.showMaximized();
    ASSERT_TRUE(window.isMaximized());
    // The maximized geometry arrives from the window system a little later.
    EXPECT_TRUE(test::WaitUntil([&] { return layout->contentsMargins() == QMargins(0, 0, 0, 0); }));
    window.showNormal();
    // Only the width is set, yet 7 is expected on all four sides: the layout margin comes from the
    // shadow width. The new size differs from the earlier 300 x 200, so a resize follows the
    // change.
    window.setShadowWidth(7);
    window.resize(310, 210);
    EXPECT_TRUE(test::WaitUntil([&] { return layout->contentsMargins() == QMargins(7, 7, 7, 7); }));
}

// "x,y: actual != expected" for the first pixel that differs, else empty.
QString FirstDifference(const QImage& actual, const QImage& expected)
{
    // Loops over the size of the first image, so both must be equally large.
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("%1,%2: %3 != %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
    return QString();
}

// Paints every layer over the whole window: the system background, the
// shadow band and the white body. The window under test must look the same
// while painting most pixels once.
class LayeredWindow : public NoDropShadowWidget {
public:
    // With the attribute off, Qt fills the background before paintEvent runs, which supplies the
    // lowest of the three layers.
    LayeredWindow() { setAttribute(Qt::WA_NoSystemBackground, false); }
    // paintEvent here reads this flag and not the one set by enableDropShadow, so a test has to
    // set both.
    bool shadow = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Uses the same size limit as the widgets; below it there is no shadow layer.
        if (shadow && ShadowPainter::Fits(size()))
            drawWindowShadow(painter);
        // No outline: a pen would add a border to the body and shift its edge pixels.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
        painter.drawRoundedRect(
            QRect(shadowWidth(), shadowHeight(), width() - 2 * shadowWidth(), height() - 2 * shadowHeight()),
            2.0, 2.0, Qt::AbsoluteSize);
    }
};

TEST(FramelessWindows, NoDropShadowWidgetLooksAsIfPaintedInLayers)
{
    struct Case {
        QSize size;
        int margin_x;
        int margin_y;
        bool shadow;
        const char* style;  // applied to both windows
        bool auto_fill;
    };
    // The sizes cover a large window, the smallest one with a shadow, and ones below that limit.
    // Margins of 5, and of 3 by 12, let the shadow show around the body. At 4 x 4 the rounded
    // corners take up most of the body, and at 10 x 10 with margins of 6 the body's width is 10 -
    // 12 = -2.
    const Case cases[] = {
        {{1069, 605}, 0, 0, true, "", false},
        {{1069, 605}, 0, 0, false, "", false},
        {{46, 46}, 0, 0, true, "", false},
        {{300, 120}, 5, 5, true, "", false},
        {{300, 120}, 3, 12, true, "", false},
        {{120, 90}, 0, 0, true, "QDialog { background: rgb(10, 120, 30); }", false},
        {{120, 90},
         4,
         4,
         true,
         "QDialog { background: rgb(200, 20, 90); border: 2px solid blue; border-radius: 6px; }",
         false},
        {{120, 90}, 0, 0, true, "", true},
        {{30, 20}, 0, 0, true, "", false},
        {{4, 4}, 0, 0, true, "", false},
        {{10, 10}, 6, 6, true, "", false},
    };
    for (const Case& c : cases) {
        LayeredWindow reference;
        NoDropShadowWidget window;
        // Both windows get identical settings through their common base, so a difference can come
        // from painting alone.
        for (NoDropShadowWidget* w : {static_cast<NoDropShadowWidget*>(&reference), &window}) {
            w->resize(c.size);
            w->setShadowWidth(c.margin_x);
            w->setShadowHeight(c.margin_y);
            w->enableDropShadow(c.shadow);
            w->setStyleSheet(QString::fromLatin1(c.style));
            // A coloured window background shows through wherever the body does not cover it, such
            // as at the rounded corners.
            if (c.auto_fill) {
                QPalette palette = w->palette();
                palette.setColor(QPalette::Window, QColor(200, 40, 40));
                w->setPalette(palette);
                w->setAutoFillBackground(true);
            }
        }
        reference.shadow = c.shadow;
        // A marker colour shows any pixel left unpainted.
        QImage expected(c.size, QImage::Format_ARGB32_Premultiplied);
        QImage actual(c.size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::magenta);
        actual.fill(Qt::magenta);
        reference.render(&expected);
        window.render(&actual);
        // Reports the first differing pixel with both colours instead of just that two images
        // differ.
        EXPECT_EQ(FirstDifference(actual, expected).toStdString(), "")
            << c.size.width() << "x" << c.size.height() << " margins " << c.margin_x << "," << c.margin_y
            << " style '" << c.style << "'";
    }
}

TEST(FramelessWindows, ShadowMoveWidgetAsAChildLeavesItsCornersToTheParent)
{
    QWidget parent;
    parent.resize(200, 200);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    parent.setPalette(palette);
    auto* tile = new ShadowMoveWidget(&parent);
    // Makes the tile a plain child instead of a window of its own, so that rendering the parent
    // includes it.
    tile->setWindowFlags(Qt::Widget);
    // Without the shadow, just the rounded white body remains to be painted.
    tile->enableDropShadow(false);
    tile->setGeometry(50, 50, 100, 100);
    QImage image(parent.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    parent.render(&image);
    // (50, 50) is the tile's own (0, 0), cut off by the rounding, so the parent's blue must be
    // there; magenta would mean nobody painted it. Two pixels to the right, at (52, 50), the
    // straight top edge is already white.
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 255)) << "the rounded corner shows the parent";
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(52, 50), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace velqo
