// Painting costs of the frameless windows, the nine-patch and the picture
// buttons, each against the plainest way to the same result in the same run.
#include "bench/support/ratio_reporter.h"
#include "libuiparts/nine_patch_manager.h"
#include "libuiparts/push_button.h"
#include "libuiparts/shadow_move_widget.h"
#include "libuiparts/shadow_painter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Four cases paint an area of this size, so a case and its baseline cover the same 1069 x 605
// pixels. If one of them used another size, its ratio would compare different amounts of work.
const QSize kWindowSize(1069, 605);
const QSize kScreenSize(1920, 1080);

QPixmap NinePatchSource()
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size starts with undefined pixels, so without this fill the area
    // outside the rounded corners would hold garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor(94, 133, 200));
    // The shape spans 2 to 98 on each axis and its corners curve for 20 pixels, so the edges are
    // straight from 22 to 78. The points 30 and 70 that BM_NinePatchScreen passes fall inside that
    // straight part.
    painter.drawRoundedRect(QRect(2, 2, 96, 96), 20, 20);
    painter.end();
    return QPixmap::fromImage(image);
}

void BM_ShadowMoveWidgetPaint(benchmark::State& state)
{
    velqo::ShadowMoveWidget window;
    window.resize(kWindowSize);
    // Made once outside the loop, so its allocation is not timed; each iteration paints over the
    // result of the one before.
    QImage target(kWindowSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        window.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ShadowMoveWidgetPaint);

void BM_FillRectWindowArea(benchmark::State& state)
{
    QImage target(kWindowSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Starting and ending the painter is part of the measured time here, as it is in both
        // shadow band cases.
        QPainter painter(&target);
        painter.fillRect(QRect(QPoint(0, 0), kWindowSize), Qt::white);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_FillRectWindowArea);

void BM_ShadowBandCached(benchmark::State& state)
{
    // One painter object serves all iterations, so whatever Draw keeps between calls carries over
    // to the next paint.
    velqo::ShadowPainter shadow;
    QImage target(kWindowSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        shadow.Draw(painter, kWindowSize);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ShadowBandCached);

// The shadow band with every edge scaled again on each paint.
void BM_ShadowBandRescaled(benchmark::State& state)
{
    const velqo::ShadowPainter shadow;
    // A reference into the painter's own list, so shadow has to outlive the loop. The code below
    // needs at least eight pictures: 0 to 3 are edges, 4 to 7 corners.
    const QList<QPixmap>& img = shadow.Images();
    QImage target(kWindowSize, QImage::Format_ARGB32_Premultiplied);
    const int w = kWindowSize.width();
    const int h = kWindowSize.height();
    const auto whole = [](QPainter& p, const QRectF& r, const QPixmap& pm) {
        p.drawPixmap(r, pm, QRectF(pm.rect()));
    };
    // scaled() returns a new pixmap on each call, and that repeated work is what this case adds.
    // The copy already has the target's size, so whole() then draws it without stretching.
    const auto edge = [&](QPainter& p, const QPixmap& pm, int sw, int sh, const QRectF& r) {
        whole(p, r, pm.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    };
    for (auto _ : state) {
        QPainter p(&target);
        // Corners go top left, top right, bottom left, bottom right. For 1069 x 605 the right ones
        // start at x = 1059 and the bottom ones at y = 595.
        whole(p, QRectF(0, 0, 10, 10), img[4]);
        whole(p, QRectF(w - 10, 0, 10, 10), img[5]);
        whole(p, QRectF(0, h - 10, 10, 10), img[6]);
        whole(p, QRectF(w - 10, h - 10, 10, 10), img[7]);
        // The edges fill the gaps between the corners without overlapping them: the sides are 10 x
        // 585 from y = 10, the top and bottom 1049 x 10 from x = 10.
        edge(p, img[0], 10, h - 20, QRectF(0, 10, 10, h - 20));
        edge(p, img[1], 10, h - 20, QRectF(w - 10, 10, 10, h - 20));
        edge(p, img[2], w - 20, 10, QRectF(10, 0, w - 20, 10));
        edge(p, img[3], w - 20, 10, QRectF(10, h - 10, w - 20, 10));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ShadowBandRescaled);

void BM_NinePatchScreen(benchmark::State& state)
{
    const QPixmap source = NinePatchSource();
    const QSize size = kScreenSize;
    const QPoint top_left(30, 30);
    const QPoint bottom_right(70, 70);
    for (auto _ : state) {
        QPixmap result = velqo::NinePatchManager::DrawNinePatch(size, top_left, bottom_right, source);
        benchmark::DoNotOptimize(result.cacheKey());
    }
}
BENCHMARK(BM_NinePatchScreen);

void BM_ScaledDrawPixmapScreen(benchmark::State& state)
{
    const QPixmap source = NinePatchSource();
    for (auto _ : state) {
        // A new pixmap per iteration, so allocating and clearing it count in the time. The
        // clearing is needed because a new QPixmap has undefined content.
        QPixmap result(kScreenSize);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        // One draw stretches the whole 100 x 100 source, 19.2 times across and 10.8 times down,
        // corners included.
        painter.drawPixmap(QRect(QPoint(0, 0), kScreenSize), source, source.rect());
        painter.end();
        benchmark::DoNotOptimize(result.cacheKey());
    }
}
BENCHMARK(BM_ScaledDrawPixmapScreen);

// Shared by the button cases and BM_PixmapLoad, so one iteration of each stands for the same 100
// pictures.
constexpr int kButtons = 100;

// One close picture of the skins' size, written once for both cases.
const QString& ButtonPicturePath()
{
    // Declared before path because the lambda below writes into it. Being static, it keeps the
    // file on disk until the program exits, when QTemporaryDir removes the folder.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("close.png"));
        QImage image(26, 25, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(94, 133, 200));
        image.save(file);
        return file;
    }();
    return path;
}

// kButtons picture buttons showing the same picture file.
std::vector<std::unique_ptr<velqo::PushButton>> PictureButtons()
{
    // Held by pointer because a QWidget can be neither copied nor moved into a vector.
    std::vector<std::unique_ptr<velqo::PushButton>> buttons;
    for (int i = 0; i < kButtons; ++i) {
        buttons.push_back(std::make_unique<velqo::PushButton>());
        buttons.back()->setPicName(ButtonPicturePath());
    }
    return buttons;
}

// A full repaint of 100 picture buttons: each paint finds its picture in
// the cache instead of reading the file.
void BM_PictureButtonsRepaint(benchmark::State& state)
{
    const auto buttons = PictureButtons();
    QImage target(26, 25, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (auto& button : buttons)
            button->render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PictureButtonsRepaint);

// The same repaint with the cache emptied before every button, so each
// paint reads its file as an uncached button would.
void BM_PictureButtonsRepaintUncached(benchmark::State& state)
{
    const auto buttons = PictureButtons();
    QImage target(26, 25, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (auto& button : buttons) {
            // Inside the inner loop on purpose: cleared once per iteration, the first button could
            // refill the cache for the other 99. The call empties the cache of the whole
            // application, and its own cost is timed too.
            QPixmapCache::clear();
            button->render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
        }
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PictureButtonsRepaintUncached);

// What a paint that reloads its picture costs: 100 loads of the file.
void BM_PixmapLoad(benchmark::State& state)
{
    // Fetched before the loop so that writing the file, which happens on the first call, is never
    // timed.
    const QString& path = ButtonPicturePath();
    for (auto _ : state) {
        for (int i = 0; i < kButtons; ++i) {
            QPixmap picture;
            picture.load(path);
            benchmark::DoNotOptimize(picture.cacheKey());
        }
    }
}
BENCHMARK(BM_PixmapLoad);

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets and pixmaps need a live QApplication, so the cases, which create them, run only
    // after this.
    QApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    bench::PairRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The strings repeat the names registered by the BENCHMARK lines, so renaming a case means
    // changing them here as well.
    reporter.PrintRatios({
        {"BM_ShadowMoveWidgetPaint", "BM_FillRectWindowArea"},
        {"BM_ShadowBandCached", "BM_ShadowBandRescaled"},
        {"BM_NinePatchScreen", "BM_ScaledDrawPixmapScreen"},
        {"BM_PictureButtonsRepaint", "BM_PixmapLoad"},
        {"BM_PictureButtonsRepaint", "BM_PictureButtonsRepaintUncached"},
    });
    benchmark::Shutdown();
    return 0;
}
