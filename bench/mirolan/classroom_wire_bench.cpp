// The classroom wire's heavy messages against the same work done with bare
// QJsonDocument calls, in the same run: building the board state of a page
// of 200 strokes of 500 points (its envelope around the payload around the
// drawData array of stroke texts, every level built in the loop), reading a
// board state of about 1 MiB back into points, and how the time of writing
// a page's board state grows from 1,000 to 10,000 strokes.
#include "bench/support/ratio_reporter.h"
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/classroom/wire/stroke_wire.h"
#include "mirolan/constants/message_codes.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <cstdio>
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

// The members of a board state besides its drawData.
QJsonObject StateFields()
{
    QJsonObject state;
    state.insert(QStringLiteral("time"), 60000);
    state.insert(QStringLiteral("version"), QStringLiteral("2.0"));
    state.insert(QStringLiteral("boardId"), QStringLiteral("board1"));
    state.insert(QStringLiteral("pageNum"), QStringLiteral("0"));
    return state;
}

QJsonObject StateAround(const QString& draw_data)
{
    QJsonObject state = StateFields();
    state.insert(QStringLiteral("drawData"), draw_data);
    return state;
}

// What the sender does for a board state: stroke texts, the drawData
// array, the payload and the envelope.
std::string BuildBoardState(const std::vector<std::shared_ptr<PaintStroke>>& page)
{
    const std::string draw_data = velqo::DrawDataUtf8(page, kStartMs);
    return velqo::WriteEnvelope(
        {velqo::CODE_BOARD_SYNC, velqo::PayloadTextWith(StateFields(), "drawData", draw_data), ""});
}

void BM_BuildBoardState(benchmark::State& state)
{
    const auto page = Page(kStrokes, kPoints);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildBoardState(page));
}
BENCHMARK(BM_BuildBoardState)->Unit(benchmark::kMillisecond);

// The same document with bare Qt: each stroke object and its points text,
// its indented text in a QJsonArray, the array's text in the payload, the
// payload's text in the envelope.
QString PlainPoints(const PaintStroke& stroke)
{
    QString text;
    for (size_t i = 0; i < stroke.points.size(); ++i) {
        text += QString::number(stroke.points[i].x()) + QLatin1Char(',') +
                QString::number(stroke.points[i].y()) + QLatin1Char(',') +
                QString::number(stroke.point_times[i] - kStartMs) + QLatin1Char('|');
    }
    return text;
}

std::string PlainBuildBoardState(const std::vector<std::shared_ptr<PaintStroke>>& page)
{
    QJsonArray strokes;
    for (const auto& stroke : page) {
        const QColor color = stroke->context.pen.color();
        QJsonObject object;
        object.insert(QStringLiteral("color"),
                      QStringLiteral("(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue()));
        object.insert(QStringLiteral("drawMode"), QString::fromStdString(stroke->context.draw_mode));
        object.insert(QStringLiteral("solid"), stroke->context.solid);
        object.insert(QStringLiteral("points"), PlainPoints(*stroke));
        object.insert(QStringLiteral("lineWidth"), stroke->context.pen.width());
        strokes.append(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
    }
    const QJsonObject state =
        StateAround(QString::fromUtf8(QJsonDocument(strokes).toJson(QJsonDocument::Indented)));
    QJsonObject envelope;
    envelope.insert(QStringLiteral("methodtype"), QString::fromStdString(velqo::CODE_BOARD_SYNC));
    envelope.insert(QStringLiteral("methodparam"),
                    QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Indented)));
    envelope.insert(QStringLiteral("scaling"), QString());
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact).toStdString();
}

void BM_PlainBuildBoardState(benchmark::State& state)
{
    const auto page = Page(kStrokes, kPoints);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainBuildBoardState(page));
}
BENCHMARK(BM_PlainBuildBoardState)->Unit(benchmark::kMillisecond);

// The board state of a page of state.range(0) strokes of 24 points: its
// time per stroke stays the same as the page grows.
void BM_WriteBoardState(benchmark::State& state)
{
    const auto page = Page(int(state.range(0)), 24);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildBoardState(page));
}
BENCHMARK(BM_WriteBoardState)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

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

// The same reading with bare Qt: each level parsed from the text of the
// level around it, each points text split into numbers.
size_t PlainReadBoardState(const std::string& text)
{
    const QJsonObject envelope =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), int(text.size()))).object();
    const QJsonObject payload =
        QJsonDocument::fromJson(envelope.value(QStringLiteral("methodparam")).toString().toUtf8()).object();
    const QJsonArray strokes =
        QJsonDocument::fromJson(payload.value(QStringLiteral("drawData")).toString().toUtf8()).array();
    size_t points = 0;
    for (const QJsonValue& element : strokes) {
        const QJsonObject stroke = QJsonDocument::fromJson(element.toString().toUtf8()).object();
        benchmark::DoNotOptimize(stroke.value(QStringLiteral("color")).toString());
        benchmark::DoNotOptimize(stroke.value(QStringLiteral("lineWidth")).toInt());
        const QString list = stroke.value(QStringLiteral("points")).toString();
        for (const QStringRef& item : list.splitRef(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QVector<QStringRef> parts = item.split(QLatin1Char(','));
            if (parts.size() < 3)
                continue;
            const QPoint point(int(float(parts[0].toInt()) * 0.8f), int(float(parts[1].toInt()) * 0.8f));
            benchmark::DoNotOptimize(point);
            ++points;
        }
    }
    return points;
}

void BM_PlainReadBoardState(benchmark::State& state)
{
    const std::string text = MegabyteState();
    if (PlainReadBoardState(text) != ReadBoardState(text))
        state.SkipWithError("the two readings differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainReadBoardState(text));
}
BENCHMARK(BM_PlainReadBoardState)->Unit(benchmark::kMillisecond);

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
        {"BM_BuildBoardState", "BM_PlainBuildBoardState"},
        {"BM_ReadBoardState", "BM_PlainReadBoardState"},
        {"BM_WriteBoardState/10000", "BM_WriteBoardState/1000"},
        {"BM_WriteBoardState/3000", "BM_WriteBoardState/1000"},
    });
    std::printf("(a linear board state: /10000 / /1000 = 10, /3000 / /1000 = 3)\n");
    benchmark::Shutdown();
    return 0;
}
