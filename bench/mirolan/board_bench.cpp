// The whiteboard's drawing costs against the bare QPainter::drawLine calls
// that put the same segments on an image, in the same run.
#include "bench/support/ratio_reporter.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_stroke.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/constants/message_codes.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBoardSide = 1000;
constexpr int kDragPoints = 1000;
constexpr int kStrokes = 500;
constexpr int kStrokePoints = 200;

QPen BoardPen()
{
    return QPen(QBrush(QColor(30, 60, 200)), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A hand-like path: small random steps that stay on the board, no repeats.
std::vector<QPoint> Walk(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<QPoint> points;
    QPoint at(random.bounded(100, kBoardSide - 100), random.bounded(100, kBoardSide - 100));
    while (int(points.size()) < count) {
        const QPoint next(qBound(0, at.x() + random.bounded(-6, 7), kBoardSide - 1),
                          qBound(0, at.y() + random.bounded(-6, 7), kBoardSide - 1));
        if (next == at)
            continue;
        points.push_back(next);
        at = next;
    }
    return points;
}

QImage Layer()
{
    QImage image(kBoardSide, kBoardSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& point)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget->mapToGlobal(point), button, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A freehand drag through the board's mouse events: each move reaches the
// canvas, becomes a point and paints its segment; the board is then painted.
void BM_FreehandDrag(benchmark::State& state)
{
    const std::vector<QPoint> path = Walk(kDragPoints, 7);
    velqo::PaintArea area;
    area.SetBoardSize(kBoardSide, kBoardSide);
    velqo::DrawPenParam param;
    param.drawMode = velqo::CODE_DRAW;
    param.pen = BoardPen();
    area.SetDrawPenParam(param);
    velqo::PaintWidget* widget = area.GetPaintWidget();
    QImage screen(kBoardSide, kBoardSide, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        SendMouse(widget, QEvent::MouseButtonPress, path.front());
        for (size_t i = 1; i < path.size(); ++i)
            SendMouse(widget, QEvent::MouseMove, path[i]);
        SendMouse(widget, QEvent::MouseButtonRelease, path.back());
        widget->render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(screen.constBits());
        state.PauseTiming();
        area.ClearAllDraw();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FreehandDrag)->Unit(benchmark::kMicrosecond);

// The paint that ends each drag on its own: the page and drawing layers of
// the whole board composed once.
void BM_BoardPaint(benchmark::State& state)
{
    velqo::PaintArea area;
    area.SetBoardSize(kBoardSide, kBoardSide);
    QImage screen(kBoardSide, kBoardSide, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        area.GetPaintWidget()->render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_BoardPaint)->Unit(benchmark::kMicrosecond);

// The same segments drawn straight onto an image with one painter.
void BM_FreehandRawLines(benchmark::State& state)
{
    const std::vector<QPoint> path = Walk(kDragPoints, 7);
    QImage layer = Layer();
    for (auto _ : state) {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(BoardPen());
        for (size_t i = 1; i < path.size(); ++i)
            painter.drawLine(path[i - 1], path[i]);
        painter.end();
        benchmark::DoNotOptimize(layer.constBits());
    }
}
BENCHMARK(BM_FreehandRawLines)->Unit(benchmark::kMicrosecond);

std::vector<std::vector<QPoint>> Strokes()
{
    std::vector<std::vector<QPoint>> strokes;
    for (int i = 0; i < kStrokes; ++i)
        strokes.push_back(Walk(kStrokePoints, 100 + i));
    return strokes;
}

// A full replay of a board holding 500 freehand strokes of 200 points.
void BM_RenderDrawBoard(benchmark::State& state)
{
    velqo::PaintArea area;
    area.SetBoardSize(kBoardSide, kBoardSide);
    for (const std::vector<QPoint>& points : Strokes()) {
        auto stroke = std::make_shared<velqo::PaintStroke>();
        velqo::PaintContext ctx;
        ctx.draw_mode = velqo::CODE_DRAW;
        ctx.pen = BoardPen();
        stroke->SetContext(ctx);
        stroke->SetPoints(points);
        area.AddOtherDraw(stroke);
    }
    for (auto _ : state) {
        area.RenderDrawBoard();
        benchmark::DoNotOptimize(area.GetPaintWidget()->GetLayer()->constBits());
    }
}
BENCHMARK(BM_RenderDrawBoard)->Unit(benchmark::kMillisecond);

// As many drawLine calls with the same pen, on one painter.
void BM_RenderRawLines(benchmark::State& state)
{
    const std::vector<std::vector<QPoint>> strokes = Strokes();
    QImage layer = Layer();
    for (auto _ : state) {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(BoardPen());
        for (const std::vector<QPoint>& points : strokes) {
            for (size_t i = 1; i < points.size(); ++i)
                painter.drawLine(points[i - 1], points[i]);
        }
        painter.end();
        benchmark::DoNotOptimize(layer.constBits());
    }
}
BENCHMARK(BM_RenderRawLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The canvas logs every finished stroke; not part of what is measured.
    FLAGS_minloglevel = google::GLOG_WARNING;
    QApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    bench::PairRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({
        {"BM_FreehandDrag", "BM_FreehandRawLines"},
        {"BM_RenderDrawBoard", "BM_RenderRawLines"},
    });
    benchmark::Shutdown();
    return 0;
}
