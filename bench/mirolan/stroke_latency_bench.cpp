// How long a stroke takes from the teacher's mouse release to the student's
// repaint of the board: a private broker, devserver, and two real clients on
// one machine holding a lesson, driven by the lesson driver (which notes the
// moment before the release and every repaint of the student's board on the
// same monotonic clock). The baseline is the bare broker round trip of a
// message of a stroke's size in the same run: one libmosquitto connection
// publishing, one subscribed, timed from before the publish to the receiving
// callback. Both sides take 1,000 samples a repetition after 50 uncounted
// ones. Prints p50/p99 of both, ours / baseline of the mean times, and of
// the repetitions' p50 and p99.
// Needs an X display: xvfb-run -a build/bench/stroke_latency_bench
// (MIROLAN_STROKE_CAMERAS=off measures with both cameras off).
#include "bench/support/bare_broker_round_trip.h"
#include "bench/support/ratio_reporter.h"
#include "tests/lesson/lesson_room.h"
#include "tests/support/test_environment.h"
#include "tests/support/mosquitto_broker.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

velqo::test::LessonRoom* g_room = nullptr;

constexpr int kSamples = 1000;
// Not counted on either side: the first strokes after the other benchmark
// ran, and the bare connections' first messages.
constexpr int kWarmUp = 50;

// p50 and p99 of each repetition, in microseconds, by benchmark.
struct Percentiles {
    std::vector<double> p50;
    std::vector<double> p99;
};
Percentiles g_stroke;
Percentiles g_bare;

void Keep(benchmark::State& state, Percentiles* into)
{
    if (state.counters.count("p50_us") && state.counters.count("p99_us")) {
        into->p50.push_back(state.counters["p50_us"]);
        into->p99.push_back(state.counters["p99_us"]);
    }
}

// Stroke / bare of one percentile: the ratio of the medians of the
// repetitions, and the lowest and highest ratio of repetitions paired in the
// order they ran.
void PrintPercentileRatio(const char* name, const std::vector<double>& stroke,
                          const std::vector<double>& bare)
{
    const double stroke_median = bench::Median(stroke);
    const double bare_median = bench::Median(bare);
    if (bare_median <= 0)
        return;
    std::vector<double> paired;
    for (size_t i = 0; i < stroke.size() && i < bare.size(); ++i)
        if (bare[i] > 0)
            paired.push_back(stroke[i] / bare[i]);
    std::printf("%s %.0f us / %.0f us = %.2f", name, stroke_median, bare_median, stroke_median / bare_median);
    if (!paired.empty())
        std::printf(" (%.2f-%.2f)", *std::min_element(paired.begin(), paired.end()),
                    *std::max_element(paired.begin(), paired.end()));
    std::printf("\n");
}

void PrintPercentileRatios()
{
    std::printf("\nmedian of repetitions: stroke / bare broker round trip (lowest-highest per repetition)\n");
    PrintPercentileRatio("p50", g_stroke.p50, g_bare.p50);
    PrintPercentileRatio("p99", g_stroke.p99, g_bare.p99);
}

// The first repaint of the student's board after the moment, in ns.
long long FirstPaintAfter(const QString& output, int from, long long moment)
{
    // Whole lines only: the client may be writing one while it is read.
    static const QRegularExpression kPainted(QStringLiteral("^driver: painted (\\d+)\\n"),
                                             QRegularExpression::MultilineOption);
    auto matches = kPainted.globalMatch(output, from);
    while (matches.hasNext()) {
        const long long at = matches.next().captured(1).toLongLong();
        if (at > moment)
            return at;
    }
    return -1;
}

// The teacher's moment of release from its answer to the drag begun at
// asked, or -1 with the reason.
long long Released(const QString& drag, int asked, const char** error)
{
    static const QRegularExpression kReleased(QStringLiteral("released=(\\d+)"));
    velqo::test::LessonClient& teacher = g_room->Teacher();
    if (!teacher.Answer(drag, asked)) {
        *error = "the teacher could not draw";
        return -1;
    }
    const long long released = kReleased.match(teacher.LastDetail()).captured(1).toLongLong();
    if (released <= 0) {
        *error = "the teacher's answer held no moment of release";
        return -1;
    }
    return released;
}

// A short stroke at a changing place, as handwriting makes them: the time
// from the teacher's release to the student's repaint in ns, or -1 with the
// reason.
long long Stroke(int n, const char** error)
{
    velqo::test::LessonClient& teacher = g_room->Teacher();
    velqo::test::LessonClient& student = g_room->Student();
    const int x = 40 + (n * 37) % 500;
    const int y = 40 + (n * 23) % 300;
    const int from = student.Output().size();
    qint64 seen = student.WrittenBytes();
    const QString drag =
        QStringLiteral("drag velqo::PaintWidget %1 %2 %3 %4").arg(x).arg(y).arg(x + 30).arg(y + 12);
    const int asked = teacher.Ask(drag);
    // The times come from the clients' own clocks. This process sleeps until
    // the student writes, so that none of it runs while the stroke is on its
    // way (as the bare round trip's waiting thread sleeps), and reads the
    // teacher's answer after the student's paint.
    long long released = -1;
    long long painted = -1;
    while (painted < 0 && student.AwaitWriteBeyond(seen, 5000)) {
        seen = student.WrittenBytes();
        const QString output = student.Output();
        if (output.indexOf(QStringLiteral("driver: painted"), from) < 0)
            continue;
        if (released < 0 && (released = Released(drag, asked, error)) < 0)
            return -1;
        painted = FirstPaintAfter(output, from, released);
    }
    if (painted < 0) {
        *error = "the student's board did not repaint";
        return -1;
    }
    return painted - released;
}

void BM_StrokeTeacherToStudent(benchmark::State& state)
{
    static int strokes = 0;
    const char* error = nullptr;
    for (int i = 0; i < kWarmUp && !error; ++i)
        Stroke(strokes++, &error);
    std::vector<double> micros;
    for (auto _ : state) {
        const long long ns = error ? -1 : Stroke(strokes++, &error);
        if (ns < 0) {
            state.SkipWithError(error);
            break;
        }
        micros.push_back(ns / 1000.0);
        state.SetIterationTime(ns / 1e9);
    }
    bench::ReportPercentiles(state, micros);
    Keep(state, &g_stroke);
}

void BM_BareBrokerRoundTrip(benchmark::State& state)
{
    std::vector<double> micros;
    // About a stroke's message of a short drag, timed up to the receiving
    // callback as the stroke is timed up to the student's paint, and warmed
    // up as the strokes are.
    bench::BareRoundTrip how;
    how.payload_size = 600;
    how.manual_time = true;
    how.until_callback = true;
    how.warm_up = kWarmUp;
    bench::MeasureBareRoundTrip(
        state,
        {g_room->Broker().Port(), velqo::test::LessonRoom::kBenchAccount, velqo::test::LessonRoom::kBenchKey},
        g_room->BenchTopic(), g_room->BenchFilter(), how, &micros);
    bench::ReportPercentiles(state, micros);
    Keep(state, &g_bare);
}

// Enough samples per repetition that p99 is a percentile, not the second
// worst of a few.
BENCHMARK(BM_StrokeTeacherToStudent)->UseManualTime()->Iterations(kSamples);
BENCHMARK(BM_BareBrokerRoundTrip)->UseManualTime()->Iterations(kSamples);

}  // namespace

int main(int argc, char** argv)
{
    // Everything of the run (the clients' and devserver's folders) lies
    // below one temporary folder that goes with it.
    velqo::test::ScopedTestEnvironment environment;
    QApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    velqo::test::LessonRoom room(velqo::test::TestEnvironment::MakeFolder(QStringLiteral("lesson")));
    QString error;
    if (!room.Open(&error) || !room.StartDrawing(&error)) {
        std::fprintf(stderr, "no lesson: %s\n", error.toUtf8().constData());
        return 1;
    }
    // MIROLAN_STROKE_CAMERAS=off: the same without video, to tell what the
    // video costs the strokes.
    if (qgetenv("MIROLAN_STROKE_CAMERAS") == "off" && !room.SetCameras(false, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    if (!room.Student().Command(QStringLiteral("watch-paint velqo::PaintWidget"))) {
        std::fprintf(stderr, "the student's board cannot be watched\n");
        return 1;
    }
    g_room = &room;
    bench::PairRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio stroke (release to the student's repaint) / bare broker round trip\n");
    reporter.PrintRatios({{"BM_StrokeTeacherToStudent/iterations:1000/manual_time",
                           "BM_BareBrokerRoundTrip/iterations:1000/manual_time"}});
    PrintPercentileRatios();
    g_room = nullptr;
    return 0;
}
