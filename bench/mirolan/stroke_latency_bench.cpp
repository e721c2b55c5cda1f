// How long a stroke takes from the teacher's mouse release to the student's
// repaint of the board: a private broker, devserver, and two real clients on
// one machine holding a lesson, driven by the lesson driver (which notes the
// moment before the release and every repaint of the student's board on the
// same monotonic clock). The baseline is the bare broker round trip of a
// message of a stroke's size in the same run: one libmosquitto connection
// publishing, one subscribed. Prints p50/p99 of both and ours / baseline.
// Needs an X display: xvfb-run -a build/bench/stroke_latency_bench
#include "bench/support/ratio_reporter.h"
#include "tests/lesson/lesson_room.h"
#include "tests/support/mosquitto_broker.h"

#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <QApplication>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

velqo::test::LessonRoom* g_room = nullptr;

void Report(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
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
    Report(state, micros);
}

// Counts arrivals; waits for the next one.
class Arrivals {
public:
    void Arrived()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
        }
        changed_.notify_one();
    }
    bool WaitFor(uint64_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return count_ >= count; });
    }
    uint64_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t count_ = 0;
};

mosquitto* BareClient(Arrivals* arrivals, const char* id)
{
    mosquitto* client = mosquitto_new(id, true, arrivals);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1);
    const std::string& account = velqo::test::LessonRoom::kBenchAccount;
    const std::string& key = velqo::test::LessonRoom::kBenchKey;
    mosquitto_username_pw_set(client, account.c_str(), key.c_str());
    mosquitto_message_v5_callback_set(
        client, [](mosquitto*, void* self, const mosquitto_message*, const mosquitto_property*) {
            static_cast<Arrivals*>(self)->Arrived();
        });
    mosquitto_subscribe_v5_callback_set(
        client, [](mosquitto*, void* self, int, int, const int*, const mosquitto_property*) {
            static_cast<Arrivals*>(self)->Arrived();
        });
    mosquitto_connect(client, "127.0.0.1", g_room->Broker().Port(), 10);
    mosquitto_loop_start(client);
    return client;
}

void EndBareClient(mosquitto* client)
{
    mosquitto_disconnect(client);
    mosquitto_loop_stop(client, false);
    mosquitto_destroy(client);
}

void BM_BareBrokerRoundTrip(benchmark::State& state)
{
    Arrivals received, unused;
    mosquitto* subscriber = BareClient(&received, "bench-sub");
    mosquitto* publisher = BareClient(&unused, "bench-pub");
    const std::string topic = g_room->BenchTopic();
    const std::string filter = g_room->BenchFilter();
    mosquitto_subscribe_v5(subscriber, nullptr, filter.c_str(), 1, 0, nullptr);
    if (!received.WaitFor(1)) {
        state.SkipWithError("no subscription");
        return;
    }
    // About a stroke's message of a short drag.
    const std::string payload(600, 'x');
    std::vector<double> micros;
    for (auto _ : state) {
        const uint64_t next = received.Count() + 1;
        const auto start = Clock::now();
        mosquitto_publish_v5(publisher, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                             payload.data(), 1, false, nullptr);
        if (!received.WaitFor(next)) {
            state.SkipWithError("a message did not come back");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        micros.push_back(seconds * 1e6);
        state.SetIterationTime(seconds);
    }
    Report(state, micros);
    EndBareClient(publisher);
    EndBareClient(subscriber);
}

BENCHMARK(BM_StrokeTeacherToStudent)->UseManualTime()->Iterations(200);
BENCHMARK(BM_BareBrokerRoundTrip)->UseManualTime()->Iterations(200);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::Initialize(&argc, argv, 3);
    velqo::test::LessonRoom room(
        QStringLiteral("/tmp/stroke-bench-%1").arg(QCoreApplication::applicationPid()));
    QString error;
    if (!room.Open(&error) || !room.StartDrawing(&error)) {
        std::fprintf(stderr, "no lesson: %s\n", error.toUtf8().constData());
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
    g_room = nullptr;
    return 0;
}
