// How long a stroke takes from the teacher's mouse release to the student's
// repaint of the board: a private broker, devserver, and two real clients on
// one machine holding a lesson, driven by the lesson driver (which notes the
// moment before the release and every repaint of the student's board on the
// same monotonic clock). The baseline is the bare broker round trip of a
// message of a stroke's size in the same run: one libmosquitto connection
// publishing, one subscribed. Prints p50/p99 of both, ours / baseline of the
// mean times, and of the medians of the repetitions' p50 and p99.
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
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

velqo::test::LessonRoom* g_room = nullptr;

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

void PrintPercentileRatios()
{
    const double bare50 = bench::Median(g_bare.p50);
    const double bare99 = bench::Median(g_bare.p99);
    if (bare50 <= 0 || bare99 <= 0)
        return;
    std::printf("\nmedian of repetitions: stroke / bare broker round trip\n");
    std::printf("p50 %.0f us / %.0f us = %.2f\n", bench::Median(g_stroke.p50), bare50,
                bench::Median(g_stroke.p50) / bare50);
    std::printf("p99 %.0f us / %.0f us = %.2f\n", bench::Median(g_stroke.p99), bare99,
                bench::Median(g_stroke.p99) / bare99);
}

// The first repaint of the student's board after the moment, in ns.
long long FirstPaintAfter(const QString& output, int from, long long moment)
{
    static const QRegularExpression kPainted(QStringLiteral("^driver: painted (\\d+)$"),
                                             QRegularExpression::MultilineOption);
    auto matches = kPainted.globalMatch(output, from);
    while (matches.hasNext()) {
        const long long at = matches.next().captured(1).toLongLong();
        if (at > moment)
            return at;
    }
    return -1;
}

void BM_StrokeTeacherToStudent(benchmark::State& state)
{
    velqo::test::LessonClient& teacher = g_room->Teacher();
    velqo::test::LessonClient& student = g_room->Student();
    static const QRegularExpression kReleased(QStringLiteral("released=(\\d+)"));
    std::vector<double> micros;
    int stroke = 0;
    for (auto _ : state) {
        // Short strokes at changing places, as handwriting makes them.
        const int x = 40 + (stroke * 37) % 500;
        const int y = 40 + (stroke * 23) % 300;
        ++stroke;
        const int from = student.Output().size();
        if (!teacher.Command(QStringLiteral("drag velqo::PaintWidget %1 %2 %3 %4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(x + 30)
                                 .arg(y + 12))) {
            state.SkipWithError("the teacher could not draw");
            break;
        }
        const long long released = kReleased.match(teacher.LastDetail()).captured(1).toLongLong();
        long long painted = -1;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while ((painted = FirstPaintAfter(student.Output(), from, released)) < 0 && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (painted < 0) {
            state.SkipWithError("the student's board did not repaint");
            break;
        }
        micros.push_back((painted - released) / 1000.0);
        state.SetIterationTime((painted - released) / 1e9);
    }
    bench::ReportPercentiles(state, micros);
    Keep(state, &g_stroke);
}

void BM_BareBrokerRoundTrip(benchmark::State& state)
{
    std::vector<double> micros;
    // About a stroke's message of a short drag.
    bench::MeasureBareRoundTrip(
        state,
        {g_room->Broker().Port(), velqo::test::LessonRoom::kBenchAccount, velqo::test::LessonRoom::kBenchKey},
        g_room->BenchTopic(), g_room->BenchFilter(), 600, true, &micros);
    bench::ReportPercentiles(state, micros);
    Keep(state, &g_bare);
}

BENCHMARK(BM_StrokeTeacherToStudent)->UseManualTime()->Iterations(200);
BENCHMARK(BM_BareBrokerRoundTrip)->UseManualTime()->Iterations(200);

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
    reporter.PrintRatios({{"BM_StrokeTeacherToStudent/iterations:200/manual_time",
                           "BM_BareBrokerRoundTrip/iterations:200/manual_time"}});
    PrintPercentileRatios();
    g_room = nullptr;
    return 0;
}
