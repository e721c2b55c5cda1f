// How long a stroke takes from the teacher's mouse release to the student's
// repaint of the board: a private broker, devserver, and two real clients on
// one machine holding a lesson, driven by the lesson driver (which notes the
// moment before the release and every repaint of the student's board on the
// same monotonic clock). The baseline is the painting floor in the same run:
// two processes of stroke_floor_peer on the lesson's broker, one publishing
// a message of a stroke's size from its Qt thread, the other handing it from
// libmosquitto's thread to its window thread, which repaints the stroke's
// rectangle and notes the moment after the paint, as the student's paint is
// noted. A second floor adds what a lesson member's sender has on top: its
// own messages come back to it on a second connection, subscribed before the
// receiver as the teacher joined before the student, and are handed to its
// Qt thread (the classroom's echo). A third, the drawing floor, adds the
// drawing any whiteboard does: with the echo, both sides draw the stroke's
// points in the board's pen on a layer over a page and paint it, the sender
// in a shown window right after its publish. Strokes go at the same pace on
// all sides: the next once the last is painted. Each side takes 1,000
// samples a repetition after 50 uncounted ones, and its processor time per
// stroke (both processes, every thread).
// The bare broker round trip (two libmosquitto connections in this process,
// to the receiving callback) is measured too, for what the broker alone
// takes. Prints p50/p99 of each, ours / floor of the mean times, of the
// repetitions' p50 and p99 and of the processor per stroke
// (MIROLAN_BENCH_THREADS: the processor per stroke by thread).
// Needs an X display: xvfb-run -a build/bench/stroke_latency_bench
// (MIROLAN_STROKE_CAMERAS=off measures with both cameras off).
#include "bench/support/bare_broker_round_trip.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/thread_cpu.h"
#include "tests/lesson/lesson_room.h"
#include "tests/support/test_environment.h"
#include "tests/support/mosquitto_broker.h"
#include "platform/sigsdk/signal_topics.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

velqo::test::LessonRoom* g_room = nullptr;

constexpr int kSamples = 1000;
// Not counted on either side: the first strokes after the other benchmark
// ran, and the bare connections' first messages.
constexpr int kWarmUp = 50;

// p50 and p99 of each repetition, and its processor time per stroke, in
// microseconds, by benchmark.
struct Percentiles {
    std::vector<double> p50;
    std::vector<double> p99;
    std::vector<double> cpu;
};
Percentiles g_stroke;
Percentiles g_floor;
Percentiles g_echo_floor;
Percentiles g_drawing_floor;
Percentiles g_bare;

void Keep(benchmark::State& state, Percentiles* into)
{
    if (state.counters.count("p50_us") && state.counters.count("p99_us")) {
        into->p50.push_back(state.counters["p50_us"]);
        into->p99.push_back(state.counters["p99_us"]);
    }
    if (state.counters.count("cpu_us_per_stroke"))
        into->cpu.push_back(state.counters["cpu_us_per_stroke"]);
}

// The processor time of the processes' threads, in seconds by thread name
// ("teacher:mirolan"), for each process under its name.
using ThreadTimes = std::map<std::string, double>;

ThreadTimes CpuOf(const std::vector<std::pair<std::string, qint64>>& processes)
{
    ThreadTimes times;
    for (const auto& [name, pid] : processes)
        for (const auto& [thread, seconds] : bench::CpuSecondsByThread(std::to_string(pid)))
            times[name + ":" + thread] += seconds;
    return times;
}

// Processor time per stroke between two readings, in microseconds, as the
// state's counter; by thread on standard error with MIROLAN_BENCH_THREADS.
void ReportCpu(benchmark::State& state, const char* what, const ThreadTimes& before, const ThreadTimes& after,
               int strokes)
{
    if (strokes <= 0)
        return;
    double total = 0;
    std::string line = std::string(what) + " processor per stroke (us):";
    for (const auto& [thread, seconds] : after) {
        const auto earlier = before.find(thread);
        const double spent = seconds - (earlier == before.end() ? 0 : earlier->second);
        total += spent;
        if (spent * 1e6 / strokes >= 1)
            line += " " + thread + " " + std::to_string(static_cast<int>(spent * 1e6 / strokes + 0.5));
    }
    state.counters["cpu_us_per_stroke"] = total * 1e6 / strokes;
    if (std::getenv("MIROLAN_BENCH_THREADS"))
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Stroke / bare of one percentile: the ratio of the medians of the
// repetitions, and the lowest and highest ratio of repetitions paired in the
// order they ran.
void PrintPercentileRatio(const char* name, const std::vector<double>& stroke,
                          const std::vector<double>& bare)
{
    const bench::Ratio ratio = bench::CompareRepetitions(stroke, bare);
    if (ratio.valid())
        std::printf("%s %.0f us / %.0f us = %s\n", name, bench::Median(stroke), bench::Median(bare),
                    bench::TimingReporter::Describe(ratio).c_str());
}

// The stroke against one baseline: p50 and p99, and the processor per
// stroke where the baseline has it.
void PrintAgainst(const char* baseline, const Percentiles& against)
{
    std::printf("\nmedian of repetitions: stroke / %s (lowest-highest per repetition)\n", baseline);
    PrintPercentileRatio("p50", g_stroke.p50, against.p50);
    PrintPercentileRatio("p99", g_stroke.p99, against.p99);
    PrintPercentileRatio("processor per stroke", g_stroke.cpu, against.cpu);
}

void PrintPercentileRatios()
{
    PrintAgainst("painting floor", g_floor);
    PrintAgainst("painting floor with the sender's echo", g_echo_floor);
    PrintAgainst("drawing floor, both sides drawing and painting the stroke, with the echo", g_drawing_floor);
    PrintAgainst("bare broker round trip", g_bare);
}

// Where a floor's processes meet: an account of the broker and the topic it
// publishes on, the filter its receiver subscribes to.
struct FloorChannel {
    std::string account;
    std::string key;
    std::string topic;
    std::string filter;
    // The channel, when the floor has one of its own to provision.
    std::string name;
};

// A channel of a floor's own, its one member publishing as account.
FloorChannel OwnFloorChannel(const std::string& name, const std::string& account)
{
    return {account, name + "-key", velqo::sigsdk::topics::ChannelMessage(name, account),
            velqo::sigsdk::topics::ChannelMessageFilter(name), name};
}

// The painting floor's two processes (stroke_floor_peer beside this
// program), on the lesson's broker; with the echo, the sender also receives
// its own messages and subscribes first.
class FloorPeers {
public:
    FloorPeers(FloorChannel channel, bool echo, bool draws = false)
        : channel_(std::move(channel)), echo_(echo), draws_(draws)
    {
    }

    ~FloorPeers()
    {
        for (QProcess* process : {&sender_, &receiver_}) {
            process->closeWriteChannel();
            process->kill();
            process->waitForFinished(2000);
        }
    }

    // False with the reason when either did not become ready.
    bool Start(const char** error)
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/stroke_floor_peer");
        const QStringList login{QString::number(g_room->Broker().Port()),
                                QString::fromStdString(channel_.account),
                                QString::fromStdString(channel_.key)};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_BIND_NOW"), QStringLiteral("1"));
        receiver_.setProcessEnvironment(environment);
        sender_.setProcessEnvironment(environment);
        receiver_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sender_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString filter = QString::fromStdString(channel_.filter);
        QStringList send_arguments =
            QStringList{Role("send")} + login + QStringList{QString::fromStdString(channel_.topic)};
        if (echo_)
            send_arguments << filter;
        // The echo's subscription comes first, as the teacher's did.
        if (echo_ && !StartSender(program, send_arguments, error))
            return false;
        receiver_.start(program, QStringList{Role("receive")} + login + QStringList{filter});
        if (!AwaitReady(receiver_)) {
            *error = "the floor's receiver did not subscribe";
            return false;
        }
        return echo_ || StartSender(program, send_arguments, error);
    }

    // The same stroke's rectangle as Stroke(n) drags: from before the
    // publish to the end of the receiver's paint in ns, or -1 with the
    // reason.
    long long Stroke(int n, const char** error)
    {
        const int x = 40 + (n * 37) % 500;
        const int y = 40 + (n * 23) % 300;
        sender_.write(QStringLiteral("%1 %2 30 12\n").arg(x).arg(y).toLatin1());
        sender_.waitForBytesWritten(5000);
        long long released = -1;
        QByteArray line;
        // This process sleeps in the read until the receiver has painted.
        while (ReadLine(receiver_, &line)) {
            if (!line.startsWith("painted "))
                continue;
            if (released < 0) {
                QByteArray answer;
                if (!ReadLine(sender_, &answer) || !answer.startsWith("released ")) {
                    *error = "the floor's sender did not publish";
                    return -1;
                }
                released = answer.mid(9).toLongLong();
            }
            const long long painted = line.mid(8).toLongLong();
            if (painted > released)
                return painted - released;
        }
        *error = "the floor's receiver did not paint";
        return -1;
    }

    std::vector<std::pair<std::string, qint64>> Processes() const
    {
        return {{"sender", sender_.processId()}, {"receiver", receiver_.processId()}};
    }

private:
    // A program starting on a busy machine may take its time.
    static constexpr int kStartMs = 30000;

    QString Role(const char* role) const
    {
        return (draws_ ? QStringLiteral("draw-") : QString()) + QLatin1String(role);
    }

    bool StartSender(const QString& program, const QStringList& arguments, const char** error)
    {
        sender_.start(program, arguments);
        if (!AwaitReady(sender_)) {
            *error = "the floor's sender did not connect";
            return false;
        }
        return true;
    }

    // The receiver's window may paint (and say so) before its subscription
    // is acknowledged: lines before "ready" are passed over.
    static bool AwaitReady(QProcess& process)
    {
        QElapsedTimer waited;
        waited.start();
        QByteArray line;
        while (waited.elapsed() < kStartMs) {
            if (!ReadLine(process, &line, static_cast<int>(std::max<qint64>(1, kStartMs - waited.elapsed()))))
                return false;
            if (line == "ready")
                return true;
        }
        return false;
    }

    static bool ReadLine(QProcess& process, QByteArray* line, int timeout_ms = 5000)
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(timeout_ms))
                return false;
        }
        *line = process.readLine().trimmed();
        return true;
    }

    FloorChannel channel_;
    bool echo_ = false;
    bool draws_ = false;
    QProcess sender_;
    QProcess receiver_;
};

FloorPeers* g_floor_peers = nullptr;
FloorPeers* g_echo_floor_peers = nullptr;
FloorPeers* g_drawing_floor_peers = nullptr;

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
    const std::vector<std::pair<std::string, qint64>> clients{{"teacher", g_room->Teacher().Pid()},
                                                              {"student", g_room->Student().Pid()}};
    const ThreadTimes before = CpuOf(clients);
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
    ReportCpu(state, "stroke", before, CpuOf(clients), static_cast<int>(micros.size()));
    bench::ReportPercentiles(state, micros);
    Keep(state, &g_stroke);
}

void MeasureFloor(benchmark::State& state, FloorPeers* peers, int* strokes, const char* name,
                  Percentiles* into)
{
    const char* error = nullptr;
    for (int i = 0; i < kWarmUp && !error; ++i)
        peers->Stroke((*strokes)++, &error);
    const ThreadTimes before = CpuOf(peers->Processes());
    std::vector<double> micros;
    for (auto _ : state) {
        const long long ns = error ? -1 : peers->Stroke((*strokes)++, &error);
        if (ns < 0) {
            state.SkipWithError(error);
            break;
        }
        micros.push_back(ns / 1000.0);
        state.SetIterationTime(ns / 1e9);
    }
    ReportCpu(state, name, before, CpuOf(peers->Processes()), static_cast<int>(micros.size()));
    bench::ReportPercentiles(state, micros);
    Keep(state, into);
}

void BM_PaintingFloor(benchmark::State& state)
{
    static int strokes = 0;
    MeasureFloor(state, g_floor_peers, &strokes, "floor", &g_floor);
}

void BM_PaintingFloorWithEcho(benchmark::State& state)
{
    static int strokes = 0;
    MeasureFloor(state, g_echo_floor_peers, &strokes, "echo floor", &g_echo_floor);
}

void BM_DrawingFloor(benchmark::State& state)
{
    static int strokes = 0;
    MeasureFloor(state, g_drawing_floor_peers, &strokes, "drawing floor", &g_drawing_floor);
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
BENCHMARK(BM_PaintingFloor)->UseManualTime()->Iterations(kSamples);
BENCHMARK(BM_PaintingFloorWithEcho)->UseManualTime()->Iterations(kSamples);
BENCHMARK(BM_DrawingFloor)->UseManualTime()->Iterations(kSamples);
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
    // Strokes, floors and the bare round trip all send a thousand messages
    // a repetition as fast as they come back, far past the broker guard's
    // bound for a person's pace: here nothing is bounded.
    room.Broker().LiftRateBound();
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
    // On the lesson's channel, which the room provisions.
    FloorPeers floor({velqo::test::LessonRoom::kBenchAccount, velqo::test::LessonRoom::kBenchKey,
                      room.BenchTopic(), room.BenchFilter(), std::string()},
                     false);
    // Channels of their own, so that no floor's receiver sees another's
    // messages; the drawing floor draws as a whiteboard must, with the echo.
    const FloorChannel echo_channel = OwnFloorChannel("bench-echo", "900002");
    const FloorChannel drawing_channel = OwnFloorChannel("bench-draw", "900003");
    for (const FloorChannel* channel : {&echo_channel, &drawing_channel}) {
        if (!room.Broker().Provision(channel->name, {{channel->account, channel->key}})) {
            std::fprintf(stderr, "no floor's channel %s: %s\n", channel->name.c_str(),
                         room.Broker().Error().c_str());
            return 1;
        }
    }
    FloorPeers echo_floor(echo_channel, true);
    FloorPeers drawing_floor(drawing_channel, true, true);
    const char* floor_error = nullptr;
    if (!floor.Start(&floor_error) || !echo_floor.Start(&floor_error) || !drawing_floor.Start(&floor_error)) {
        std::fprintf(stderr, "no painting floor: %s\n", floor_error);
        return 1;
    }
    g_floor_peers = &floor;
    g_echo_floor_peers = &echo_floor;
    g_drawing_floor_peers = &drawing_floor;
    bench::PairRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nratio stroke (release to the student's repaint) / painting floor, / painting floor with the "
        "sender's echo, / drawing floor, and / bare broker round trip\n");
    reporter.PrintRatios({{"BM_StrokeTeacherToStudent/iterations:1000/manual_time",
                           "BM_PaintingFloor/iterations:1000/manual_time"},
                          {"BM_StrokeTeacherToStudent/iterations:1000/manual_time",
                           "BM_PaintingFloorWithEcho/iterations:1000/manual_time"},
                          {"BM_StrokeTeacherToStudent/iterations:1000/manual_time",
                           "BM_DrawingFloor/iterations:1000/manual_time"},
                          {"BM_StrokeTeacherToStudent/iterations:1000/manual_time",
                           "BM_BareBrokerRoundTrip/iterations:1000/manual_time"}});
    PrintPercentileRatios();
    g_floor_peers = nullptr;
    g_echo_floor_peers = nullptr;
    g_drawing_floor_peers = nullptr;
    g_room = nullptr;
    return 0;
}
