// What two clients holding a lesson cost while nobody does anything: a
// private broker, devserver and the seeded teacher and student as real
// clients on one machine (test devices: colour bars and a tone), left alone
// for a minute with their cameras on, and a minute with both cameras
// switched off as their own tiles' buttons do. Reads each client's processor time from /proc, its
// own and with its helper processes (the web views' renderers), as a share
// of one core over the minute, and its threads. The figures stand alone:
// there is no baseline to divide by.
// Five repetitions of each, interleaved (--benchmark_repetitions=N changes
// that). Needs an X display: xvfb-run -a build/bench/idle_lesson_bench
// (MIROLAN_IDLE_SECONDS changes the minute; MIROLAN_BENCH_THREADS prints
// each client's threads).
#include "bench/support/ratio_reporter.h"
#include "bench/support/thread_cpu.h"
#include "tests/lesson/lesson_room.h"
#include "tests/support/test_environment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

velqo::test::LessonRoom* g_room = nullptr;

struct ProcessTimes {
    double own_seconds = 0;
    double family_seconds = 0;
    int threads = 0;
};

// utime + stime of /proc/<pid>/stat in seconds, and the parent; false when
// the process is gone.
bool ReadStat(qint64 pid, double* seconds, qint64* parent)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    // The command name may hold blanks: fields count from its closing ")".
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return false;
    static const double kTicks = double(sysconf(_SC_CLK_TCK));
    *parent = fields[1].toLongLong();
    *seconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / kTicks;
    return true;
}

int Threads(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return 0;
}

// The client's time, and that of it and every process below it.
ProcessTimes TimesOf(qint64 root)
{
    std::map<qint64, qint64> parents;
    std::map<qint64, double> seconds;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        double used = 0;
        qint64 parent = 0;
        if (number && ReadStat(pid, &used, &parent)) {
            parents[pid] = parent;
            seconds[pid] = used;
        }
    }
    ProcessTimes times;
    times.own_seconds = seconds[root];
    times.threads = Threads(root);
    for (const auto& [pid, used] : seconds) {
        for (qint64 at = pid; at > 1; at = parents.count(at) ? parents[at] : 0) {
            if (at == root) {
                times.family_seconds += used;
                break;
            }
        }
    }
    return times;
}

int IdleSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("MIROLAN_IDLE_SECONDS");
    return seconds > 0 ? seconds : 60;
}

void MeasureIdle(benchmark::State& state, bool video)
{
    QString error;
    if (!g_room->SetCameras(video, &error)) {
        state.SkipWithError("the cameras could not be switched");
        return;
    }
    // Let the switch settle before the quiet minute.
    QThread::sleep(5);
    velqo::test::LessonClient* clients[] = {&g_room->Teacher(), &g_room->Student()};
    const char* names[] = {"teacher", "student"};
    for (auto _ : state) {
        ProcessTimes before[2];
        std::map<std::string, double> threads[2];
        for (int i = 0; i < 2; ++i) {
            before[i] = TimesOf(clients[i]->Pid());
            threads[i] = bench::CpuSecondsByThread(std::to_string(clients[i]->Pid()));
        }
        QElapsedTimer clock;
        clock.start();
        // Nothing of this process may disturb the clients meanwhile.
        QThread::sleep(static_cast<unsigned long>(IdleSeconds()));
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        for (int i = 0; i < 2; ++i) {
            const ProcessTimes after = TimesOf(clients[i]->Pid());
            const std::string name = names[i];
            bench::PrintThreadCpu(name + (video ? " with video" : " without video"), threads[i],
                                  bench::CpuSecondsByThread(std::to_string(clients[i]->Pid())), seconds);
            state.counters[name + "_cpu_pct"] = 100.0 * (after.own_seconds - before[i].own_seconds) / seconds;
            state.counters[name + "_with_helpers_pct"] =
                100.0 * (after.family_seconds - before[i].family_seconds) / seconds;
            state.counters[name + "_threads"] = after.threads;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_IdleLessonWithVideo(benchmark::State& state)
{
    MeasureIdle(state, true);
}
BENCHMARK(BM_IdleLessonWithVideo)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_IdleLessonWithoutVideo(benchmark::State& state)
{
    MeasureIdle(state, false);
}
BENCHMARK(BM_IdleLessonWithoutVideo)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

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
    if (!room.Open(&error)) {
        std::fprintf(stderr, "no lesson: %s\n", error.toUtf8().constData());
        return 1;
    }
    g_room = &room;
    benchmark::RunSpecifiedBenchmarks();
    g_room = nullptr;
    return 0;
}
