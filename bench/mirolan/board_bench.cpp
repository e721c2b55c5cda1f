// The whiteboard's drawing costs against the bare QPainter::drawLine calls
// that put the same segments on an image, in the same run; a drag on a
// shown board also against a bare widget taking the same mouse events (the
// floor of any widget drawing a drag); and a page of 10,000 strokes shown
// again after a page turn or a clear, against drawing its segments once
// with one painter.
#include "bench/support/ratio_reporter.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_stroke.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/classroom/protocol/courseware_data_manager.h"
#include "mirolan/constants/message_codes.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QVector>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <algorithm>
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

// A hand-like path: small random steps that stay on a board of that size,
// starting at least margin from its edges, no repeats.
std::vector<QPoint> Walk(int count, quint32 seed, QSize board = QSize(kBoardSide, kBoardSide),
                         int margin = 100)
{
    QRandomGenerator random(seed);
    std::vector<QPoint> points;
    QPoint at(random.bounded(margin, board.width() - margin),
              random.bounded(margin, board.height() - margin));
    while (int(points.size()) < count) {
        const QPoint next(qBound(0, at.x() + random.bounded(-6, 7), board.width() - 1),
                          qBound(0, at.y() + random.bounded(-6, 7), board.height() - 1));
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

// Counts the paints of the widgets it watches.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The same drag on a shown board, ended by the window's own paint: only what
// the moves asked to repaint, as a window paints after a burst of moves
// (the posted update request, sent at once as the classroom sends it).
void BM_FreehandDragShown(benchmark::State& state)
{
    const std::vector<QPoint> path = Walk(kDragPoints, 7);
    velqo::PaintArea area;
    area.SetBoardSize(kBoardSide, kBoardSide);
    area.resize(kBoardSide + 4, kBoardSide + 4);
    velqo::DrawPenParam param;
    param.drawMode = velqo::CODE_DRAW;
    param.pen = BoardPen();
    area.SetDrawPenParam(param);
    area.show();
    QCoreApplication::processEvents();
    QWidget* window = area.window();
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    velqo::PaintWidget* widget = area.GetPaintWidget();
    const auto drag = [&] {
        SendMouse(widget, QEvent::MouseButtonPress, path.front());
        for (size_t i = 1; i < path.size(); ++i)
            SendMouse(widget, QEvent::MouseMove, path[i]);
        SendMouse(widget, QEvent::MouseButtonRelease, path.back());
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    };
    const auto clear = [&] {
        area.ClearAllDraw();
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    };
    // Once untimed and watched, to know the drag reaches the screen (a
    // filter left on the board would be counted in every move).
    PaintCount count;
    widget->installEventFilter(&count);
    drag();
    widget->removeEventFilter(&count);
    clear();
    if (count.paints == 0) {
        state.SkipWithError("the shown board did not paint the drag");
        return;
    }
    for (auto _ : state) {
        drag();
        state.PauseTiming();
        clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FreehandDragShown)->Unit(benchmark::kMicrosecond);

// The floor of a drag on a shown window: a bare widget that draws the same
// stroke as the board, with one open painter on an image of its own, and
// asks once, at the release, for the rectangle the drag covered, its paint
// copying that from the image. The board draws a freehand stroke's segments
// in runs of eight, each one polyline with round joins (the antialiased rims
// are not blended twice where segments meet); so does the floor, each run
// once its segments are there and the last at the release. Drawn segment by
// segment instead, the floor would leave other pixels, and its ratio would
// follow how dear the round joins are on the machine: Qt's stroker takes
// each join's angles with atan2 and its arc with sincos, whose cost differs
// with the processor's variant of the mathematics library. The same events,
// pen and window paint as the shown drag; nothing of the board.
class BareDragWidget : public QWidget {
public:
    static constexpr int kRun = 8;

    BareDragWidget() : layer_(Layer()) { resize(kBoardSide, kBoardSide); }

    void Clear()
    {
        painter_.end();
        layer_.fill(Qt::transparent);
        update();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        run_ = {event->pos()};
        covered_ = QRect(event->pos(), event->pos());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        run_.push_back(event->pos());
        covered_ |= QRect(event->pos(), event->pos());
        if (run_.size() == kRun + 1)
            DrawRun();
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        DrawRun();
        update(covered_.adjusted(-3, -3, 3, 3));
    }
    void paintEvent(QPaintEvent* event) override
    {
        painter_.end();
        QPainter painter(this);
        painter.drawImage(event->rect(), layer_, event->rect());
    }

private:
    void DrawRun()
    {
        if (run_.size() < 2)
            return;
        if (!painter_.isActive()) {
            painter_.begin(&layer_);
            painter_.setRenderHint(QPainter::Antialiasing);
            painter_.setPen(BoardPen());
        }
        painter_.drawPolyline(run_.data(), int(run_.size()));
        run_ = {run_.back()};
    }

    QImage layer_;
    QPainter painter_;
    QVector<QPoint> run_;
    QRect covered_;
};

void BM_FreehandBareWidget(benchmark::State& state)
{
    const std::vector<QPoint> path = Walk(kDragPoints, 7);
    BareDragWidget widget;
    widget.show();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(&widget, QEvent::UpdateRequest);
    for (auto _ : state) {
        SendMouse(&widget, QEvent::MouseButtonPress, path.front());
        for (size_t i = 1; i < path.size(); ++i)
            SendMouse(&widget, QEvent::MouseMove, path[i]);
        SendMouse(&widget, QEvent::MouseButtonRelease, path.back());
        QCoreApplication::sendPostedEvents(&widget, QEvent::UpdateRequest);
        state.PauseTiming();
        widget.Clear();
        QCoreApplication::sendPostedEvents(&widget, QEvent::UpdateRequest);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FreehandBareWidget)->Unit(benchmark::kMicrosecond);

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

// The drag's path drawn straight onto an image with one painter in the
// board's pen, as draw puts it there.
template <typename Draw>
void DrawPathEachIteration(benchmark::State& state, Draw draw)
{
    const std::vector<QPoint> path = Walk(kDragPoints, 7);
    QImage layer = Layer();
    for (auto _ : state) {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(BoardPen());
        draw(painter, path);
        painter.end();
        benchmark::DoNotOptimize(layer.constBits());
    }
}

// Segment by segment.
void BM_FreehandRawLines(benchmark::State& state)
{
    DrawPathEachIteration(state, [](QPainter& painter, const std::vector<QPoint>& path) {
        for (size_t i = 1; i < path.size(); ++i)
            painter.drawLine(path[i - 1], path[i]);
    });
}
BENCHMARK(BM_FreehandRawLines)->Unit(benchmark::kMicrosecond);

// In the board's runs: eight joined segments a polyline, as the board and
// its bare widget draw them.
void BM_FreehandRawRuns(benchmark::State& state)
{
    DrawPathEachIteration(state, [](QPainter& painter, const std::vector<QPoint>& path) {
        for (size_t at = 0; at + 1 < path.size(); at += BareDragWidget::kRun) {
            const size_t points = std::min<size_t>(BareDragWidget::kRun + 1, path.size() - at);
            painter.drawPolyline(path.data() + at, int(points));
        }
    });
}
BENCHMARK(BM_FreehandRawRuns)->Unit(benchmark::kMicrosecond);

std::vector<std::vector<QPoint>> Strokes()
{
    std::vector<std::vector<QPoint>> strokes;
    for (int i = 0; i < kStrokes; ++i)
        strokes.push_back(Walk(kStrokePoints, 100 + i));
    return strokes;
}

// A stroke as a peer sends it, in the board's pen.
velqo::PaintStrokePtr ReceivedStroke(const std::vector<QPoint>& points)
{
    auto stroke = std::make_shared<velqo::PaintStroke>();
    velqo::PaintContext ctx;
    ctx.draw_mode = velqo::CODE_DRAW;
    ctx.pen = BoardPen();
    stroke->SetContext(ctx);
    stroke->SetPoints(points);
    return stroke;
}

// A full replay of a board holding 500 freehand strokes of 200 points.
void BM_RenderDrawBoard(benchmark::State& state)
{
    velqo::PaintArea area;
    area.SetBoardSize(kBoardSide, kBoardSide);
    for (const std::vector<QPoint>& points : Strokes()) {
        area.AddOtherDraw(ReceivedStroke(points));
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

// A page of the classroom's board size holding kPageStrokes short
// freehand strokes, as hand-drawn pages hold them.
constexpr int kPageWidth = 1543;
constexpr int kPageHeight = 982;
constexpr int kPageStrokes = 10000;
constexpr int kPageStrokePoints = 24;

const std::vector<std::vector<QPoint>>& PagePaths()
{
    static const std::vector<std::vector<QPoint>> paths = [] {
        std::vector<std::vector<QPoint>> all;
        for (int i = 0; i < kPageStrokes; ++i)
            all.push_back(Walk(kPageStrokePoints, 5000 + i, QSize(kPageWidth, kPageHeight), 20));
        return all;
    }();
    return paths;
}

// A whiteboard of two blank pages on the board, as the classroom keeps it.
struct TwoPageBoard {
    velqo::PaintArea area;
    velqo::CoursewareDataManager pages;

    TwoPageBoard()
    {
        area.SetBoardSize(kPageWidth, kPageHeight);
        pages.SetImageList(
            {velqo::CoursewareImage("p0", "whiteboard", "", kPageWidth, kPageHeight, "", "0"),
             velqo::CoursewareImage("p1", "whiteboard", "", kPageWidth, kPageHeight, "", "1")});
        pages.SetPaintArea(&area);
        pages.ShowWhiteBoardPage(0);
    }

    // Page 0 filled the way a member's board fills: each stroke received and
    // drawn as it arrives, or each drawn with the mouse.
    void FillReceived()
    {
        for (const std::vector<QPoint>& points : PagePaths()) {
            area.AddOtherDraw(ReceivedStroke(points));
            area.OtherDrawBoard();
        }
    }
    void FillDrawn()
    {
        velqo::DrawPenParam param;
        param.drawMode = velqo::CODE_DRAW;
        param.pen = BoardPen();
        area.SetDrawPenParam(param);
        for (const std::vector<QPoint>& points : PagePaths()) {
            area.MousePressEvent(points.front());
            for (size_t i = 1; i < points.size(); ++i)
                area.MouseMoveEvent(points[i]);
            area.MouseReleaseEvent(points.back());
        }
    }
};

// To page 1 and back to page 0 of 10,000 strokes (state.range(0): 0 the
// strokes were received, 1 drawn here).
void BM_PageTurn(benchmark::State& state)
{
    TwoPageBoard board;
    if (state.range(0) == 0)
        board.FillReceived();
    else
        board.FillDrawn();
    for (auto _ : state) {
        board.pages.ShowWhiteBoardPage(1);
        board.pages.ShowWhiteBoardPage(0);
        benchmark::DoNotOptimize(board.area.GetPaintWidget()->GetLayer()->constBits());
    }
    if (board.area.GetSelfDraws().size() != size_t(kPageStrokes))
        state.SkipWithError("the page did not come back whole");
}
BENCHMARK(BM_PageTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A clear of the received strokes on a page of 10,000 own ones: the own
// strokes are drawn again. One stroke is received again between runs.
void BM_ClearReceived(benchmark::State& state)
{
    TwoPageBoard board;
    board.FillDrawn();
    const velqo::PaintStrokePtr received = ReceivedStroke(PagePaths().front());
    for (auto _ : state) {
        state.PauseTiming();
        board.area.AddOtherDraw(received);
        board.area.OtherDrawBoard();
        state.ResumeTiming();
        board.area.ClearOtherDraw();
        benchmark::DoNotOptimize(board.area.GetPaintWidget()->GetLayer()->constBits());
    }
}
BENCHMARK(BM_ClearReceived)->Unit(benchmark::kMillisecond);

// The page's segments drawn once onto a fresh layer with one painter.
void BM_PageRawLines(benchmark::State& state)
{
    for (auto _ : state) {
        QImage layer(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(BoardPen());
        for (const std::vector<QPoint>& points : PagePaths()) {
            for (size_t i = 1; i < points.size(); ++i)
                painter.drawLine(points[i - 1], points[i]);
        }
        painter.end();
        benchmark::DoNotOptimize(layer.constBits());
    }
}
BENCHMARK(BM_PageRawLines)->Unit(benchmark::kMillisecond);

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
        {"BM_FreehandDragShown", "BM_FreehandRawLines"},
        {"BM_FreehandDragShown", "BM_FreehandBareWidget"},
        {"BM_FreehandBareWidget", "BM_FreehandRawRuns"},
        {"BM_FreehandRawRuns", "BM_FreehandRawLines"},
        {"BM_RenderDrawBoard", "BM_RenderRawLines"},
        {"BM_PageTurn/0", "BM_PageRawLines"},
        {"BM_PageTurn/1", "BM_PageRawLines"},
        {"BM_ClearReceived", "BM_PageRawLines"},
    });
    benchmark::Shutdown();
    return 0;
}
