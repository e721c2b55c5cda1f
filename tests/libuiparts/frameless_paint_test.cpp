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
    p.drawPixmap(QRectF(0, 0, 10, 10), img[4], QRectF(img[4].rect()));
    p.drawPixmap(QRectF(w - 10, 0, 10, 10), img[5], QRectF(img[5].rect()));
    p.drawPixmap(QRectF(0, h - 10, 10, 10), img[6], QRectF(img[6].rect()));
    p.drawPixmap(QRectF(w - 10, h - 10, 10, 10), img[7], QRectF(img[7].rect()));
    const auto edge = [&](const QPixmap& source, int sw, int sh, const QRectF& target) {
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
        EXPECT_EQ(c.window->testAttribute(Qt::WA_TranslucentBackground), c.translucent) << c.name;
        EXPECT_TRUE(c.window->hasMouseTracking()) << c.name;
    }
    DropShadowWidget shadowed;
    NoDropShadowWidget plain;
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
    EXPECT_EQ(window.shadowRect(), QRect(QPoint(5, 8), QPoint(194, 91)));
}

TEST(FramelessWindows, ShadowOnlyAbove45By45)
{
    for (const QSize size : {QSize(45, 400), QSize(400, 45), QSize(45, 45)}) {
        DropShadowWidget window;
        window.resize(size);
        EXPECT_TRUE(FullyTransparent(Render(window))) << size.width() << "x" << size.height();
    }
    for (const QSize size : {QSize(46, 46), QSize(300, 120)}) {
        DropShadowWidget window;
        window.resize(size);
        const QImage image = Render(window);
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
    for (const QSize size : {QSize(120, 80), QSize(300, 200), QSize(120, 80), QSize(120, 81)}) {
        window.resize(size);
        EXPECT_EQ(Render(window), ReferenceShadow(size)) << size.width() << "x" << size.height();
    }
}

TEST(ShadowPainter, ScalesEachEdgeOncePerLength)
{
    ShadowPainter painter;
    const QPixmap first = painter.ScaledEdge(ShadowPainter::kLeft, 200);
    EXPECT_EQ(first.size(), QSize(10, 200));
    EXPECT_EQ(painter.ScaledEdge(ShadowPainter::kLeft, 200).cacheKey(), first.cacheKey());
    const QPixmap top = painter.ScaledEdge(ShadowPainter::kTop, 300);
    EXPECT_EQ(top.size(), QSize(300, 10));
    EXPECT_EQ(painter.ScaledEdge(ShadowPainter::kLeft, 200).cacheKey(), first.cacheKey())
        << "edges are cached independently";
    EXPECT_NE(painter.ScaledEdge(ShadowPainter::kLeft, 201).cacheKey(), first.cacheKey());
}

TEST(FramelessWindows, NoDropShadowWidgetPaintsAWhiteBody)
{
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
    EXPECT_EQ(layout->contentsMargins(), QMargins(5, 5, 5, 5));
    window.showMaximized();
    ASSERT_TRUE(window.isMaximized());
    // The maximized geometry arrives from the window system a little later.
    EXPECT_TRUE(test::WaitUntil([&] { return layout->contentsMargins() == QMargins(0, 0, 0, 0); }));
    window.showNormal();
    window.setShadowWidth(7);
    window.resize(310, 210);
    EXPECT_TRUE(test::WaitUntil([&] { return layout->contentsMargins() == QMargins(7, 7, 7, 7); }));
}

}  // namespace
}  // namespace velqo
