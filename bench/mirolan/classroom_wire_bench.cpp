// The classroom wire's heavy messages against bare QJsonDocument work on the
// same data, in the same run: building the board state of a page of 200
// strokes of 500 points, and reading a board state of about 1 MiB back into
// strokes (envelope, payload, drawData, points).
#include "bench/support/ratio_reporter.h"
#include "mirolan/classroom/classroom_message.h"
#include "mirolan/classroom/stroke_wire.h"
#include "mirolan/constants/message_codes.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <memory>
#include <vector>

namespace {

using velqo::PaintStroke;

constexpr int kStrokes = 200;
constexpr int kPoints = 500;
constexpr int64_t kStartMs = 1700000000000;

std::vector<std::shared_ptr<PaintStroke>> Page(int strokes, int points)
{
    std::vector<std::shared_ptr<PaintStroke>> page;
    for (int s = 0; s < strokes; ++s) {
        auto stroke = std::make_shared<PaintStroke>();
        stroke->context.draw_mode = velqo::CODE_DRAW;
        stroke->context.pen = QPen(QColor(30, 60, 200), 3);
        for (int p = 0; p < points; ++p) {
            stroke->points.emplace_back(100 + (s * 7 + p) % 800, 100 + (s * 3 + p * 2) % 600);
            stroke->point_times.push_back(kStartMs + 1000 + p * 8);
        }
        page.push_back(stroke);
    }
    return page;
}

QJsonObject StateAround(const QString& draw_data)
{
    QJsonObject state;
    state.insert(QStringLiteral("time"), 60000);
    state.insert(QStringLiteral("version"), QStringLiteral("2.0"));
    state.insert(QStringLiteral("boardId"), QStringLiteral("board1"));
    state.insert(QStringLiteral("pageNum"), QStringLiteral("0"));
    state.insert(QStringLiteral("drawData"), draw_data);
    return state;
}

// What the sender does for a board state: stroke texts, the drawData
// array, the payload and the envelope.
std::string BuildBoardState(const std::vector<std::shared_ptr<PaintStroke>>& page)
{
    const QString draw_data = velqo::DrawDataText(page, kStartMs);
    return velqo::WriteEnvelope({velqo::CODE_BOARD_SYNC, velqo::PayloadText(StateAround(draw_data)), ""});
}

void BM_BuildBoardState(benchmark::State& state)
{
    const auto page = Page(kStrokes, kPoints);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildBoardState(page));
}
BENCHMARK(BM_BuildBoardState)->Unit(benchmark::kMillisecond);

// The same strokes as one plain JSON document: an array of stroke objects
// whose points are the same points texts.
void BM_PlainToJson(benchmark::State& state)
{
    const auto page = Page(kStrokes, kPoints);
    QJsonArray strokes;
    for (const auto& stroke : page)
        strokes.append(velqo::DrawDataStroke(*stroke, kStartMs));
    QJsonObject document = StateAround(QString());
    document.insert(QStringLiteral("drawData"), strokes);
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument(document).toJson());
}
BENCHMARK(BM_PlainToJson)->Unit(benchmark::kMillisecond);

// A board state of about 1 MiB: enough strokes of kPoints points.
std::string MegabyteState()
{
    int strokes = 1;
    std::string text;
    while ((text = BuildBoardState(Page(strokes, kPoints))).size() < (1u << 20))
        strokes += 8;
    return text;
}

size_t ReadBoardState(const std::string& text)
{
    velqo::ClassroomMessage message;
    QJsonObject payload;
    if (!velqo::ReadEnvelope(text, &message) || !velqo::ParsePayloadObject(message.methodparam, &payload))
        return 0;
    const auto strokes =
        velqo::ReadDrawData(payload.value(QStringLiteral("drawData")).toString(), {0.8f, 0.8f});
    size_t points = 0;
    for (const auto& stroke : strokes)
        points += stroke->points.size();
    return points;
}

void BM_ReadBoardState(benchmark::State& state)
{
    const std::string text = MegabyteState();
    state.counters["bytes"] = static_cast<double>(text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadBoardState(text));
}
BENCHMARK(BM_ReadBoardState)->Unit(benchmark::kMillisecond);

void BM_PlainFromJson(benchmark::State& state)
{
    const QByteArray text = QByteArray::fromStdString(MegabyteState());
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text));
}
BENCHMARK(BM_PlainFromJson)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FLAGS_minloglevel = google::GLOG_WARNING;
    QGuiApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    bench::PairRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({
        {"BM_BuildBoardState", "BM_PlainToJson"},
        {"BM_ReadBoardState", "BM_PlainFromJson"},
    });
    benchmark::Shutdown();
    return 0;
}
