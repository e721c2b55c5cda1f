// What two clients holding a lesson cost while nobody does anything: a
// private broker, devserver and the seeded teacher and student as real
// clients on one machine (test devices: colour bars and a tone), left alone
// for a minute with their cameras on, and a minute with both cameras
// switched off as their own tiles' buttons do. Reads each client's processor time from /proc, its
// own and with its helper processes (the web views' renderers), as a share
// of one core over the minute, and its threads. The baseline of the lesson
// without video is the bare sound of it: per role a gst-launch-1.0 process
// doing the client's sound work with nothing else (the same test
// microphone's tone and buffers, Opus of the same settings in RTP over UDP
// to the other, the same jitter buffer and decoder into a clocked sink, and
// for the teacher the recording's AAC file), running beside the clients
// in that minute and measured over the very same window, so that what else
// the machine does then weighs on both alike, each role's client and bare
// pipeline sharing one processor, another one each repetition; printed as
// ours / bare per role.
// Five repetitions of each, interleaved (--benchmark_repetitions=N changes
// that). Needs an X display: xvfb-run -a build/bench/idle_lesson_bench
// (MIROLAN_IDLE_SECONDS changes the minute; MIROLAN_BENCH_THREADS prints
// the threads of each client and bare pipeline).
#include "bench/support/ratio_reporter.h"
#include "bench/support/thread_cpu.h"
#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "tests/lesson/lesson_room.h"
#include "tests/support/test_environment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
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

// The processor time of the whole process, its ended threads included, to
// the nanosecond (stat counts in ticks of 10 ms); -1 when it is gone.
double OwnSeconds(qint64 pid)
{
    clockid_t clock = 0;
    timespec used{};
    if (clock_getcpuclockid(static_cast<pid_t>(pid), &clock) != 0 || clock_gettime(clock, &used) != 0)
        return -1;
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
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
    times.own_seconds = OwnSeconds(root);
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

// Processor share of each role in each repetition without video: the
// clients' own and the bare pipelines'.
struct RoleShares {
    std::vector<double> teacher;
    std::vector<double> student;
};
RoleShares g_ours;
RoleShares g_bare;

int IdleSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("MIROLAN_IDLE_SECONDS");
    return seconds > 0 ? seconds : 60;
}

// Two UDP ports of loopback that nothing holds now (both held while the
// second is chosen, so they differ).
std::pair<int, int> FreePorts()
{
    QUdpSocket first;
    QUdpSocket second;
    if (!first.bind(QHostAddress(QHostAddress::LocalHost), 0) ||
        !second.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return {0, 0};
    return {first.localPort(), second.localPort()};
}

// One role's sound as the client makes it, with nothing else: the test
// microphone to Opus RTP on send_port, the other's RTP from receive_port
// through the same jitter buffer and decoder into a clocked sink, and when
// recording, the microphone into an AAC file as the teacher's recording
// (its highest quality: 48 kHz, 64 kbit/s ADTS), on the capture's thread.
std::string BareSoundText(int send_port, int receive_port, const QString& recording)
{
    namespace rtp = velqo::rtcsdk::audio_rtp;
    velqo::rtcsdk::DeviceEntry microphone;
    microphone.element = "audiotestsrc";
    std::string text = velqo::rtcsdk::GstPipeline::DeviceElement(microphone, true, "microphone") +
                       " ! audio/x-raw,format=S16LE,channels=1,rate=" + std::to_string(rtp::kClockRate) +
                       " ! tee name=captured ! " + rtp::EncoderText() +
                       " ! udpsink host=127.0.0.1 port=" + std::to_string(send_port) +
                       " sync=false async=false";
    if (!recording.isEmpty())
        text += " captured. ! voaacenc bitrate=64000 ! audio/mpeg,stream-format=adts ! filesink location=" +
                recording.toStdString() + " sync=false async=false";
    return text + " udpsrc address=127.0.0.1 port=" + std::to_string(receive_port) +
           " caps=" + rtp::RtpCaps() + " ! " + rtp::DecoderText() + " ! fakesink sync=true";
}

// The bare sound of both roles, one gst-launch-1.0 each, for as long as it
// lives.
class BareSound {
public:
    BareSound()
        : recording_(velqo::test::TestEnvironment::MakeFolder(QStringLiteral("bare-sound")) +
                     QStringLiteral("/lesson.aac"))
    {
        for (QProcess* process : {&teacher_, &student_})
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~BareSound()
    {
        for (QProcess* process : {&teacher_, &student_}) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
        QFile::remove(recording_);
    }

    bool Start()
    {
        const auto [teacher_port, student_port] = FreePorts();
        return Launch(teacher_, BareSoundText(student_port, teacher_port, recording_)) &&
               Launch(student_, BareSoundText(teacher_port, student_port, {}));
    }
    // Both still run: neither finished within a moment's look.
    bool Running() { return !teacher_.waitForFinished(10) && !student_.waitForFinished(10); }
    qint64 Pid(int role) { return (role == 0 ? teacher_ : student_).processId(); }

private:
    // gst-launch-1.0 takes the description a word an argument (none holds a
    // blank).
    static bool Launch(QProcess& process, const std::string& text)
    {
        process.start(
            QStringLiteral("gst-launch-1.0"),
            QStringList{QStringLiteral("-q")} + QString::fromStdString(text).split(QLatin1Char(' ')));
        return process.waitForStarted(10000);
    }

    QString recording_;
    QProcess teacher_;
    QProcess student_;
};

// What one process used over a window: its own time and its threads'.
struct Reading {
    double seconds = 0;
    std::map<std::string, double> threads;
};

Reading ReadProcess(qint64 pid)
{
    return {OwnSeconds(pid), bench::CpuSecondsByThread(std::to_string(pid))};
}

// Every thread of a process on these processors (threads it starts later
// take them from their starter).
void PinThreads(qint64 pid, const cpu_set_t& cores)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sched_setaffinity(task.toInt(), sizeof(cores), &cores);
}

// The processors of this machine differ in speed, and a thread stays on
// one for seconds, so a role's ratio went with where its threads happened
// to land. For as long as this lives, each role's client and its bare
// pipeline share one processor of those this benchmark may use, the roles
// on different ones where there are two; each time the next ones, so that
// the repetitions take each role over each processor and neither side of a
// ratio gets a faster one than the other.
class SharedCores {
public:
    SharedCores(const qint64 clients[2], BareSound& bare) : clients_{clients[0], clients[1]}
    {
        static int turn = 0;
        sched_getaffinity(0, sizeof(all_), &all_);
        std::vector<int> usable;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all_))
                usable.push_back(cpu);
        if (usable.empty())
            return;
        for (int role = 0; role < 2; ++role) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(usable[static_cast<size_t>(turn + role) % usable.size()], &one);
            PinThreads(clients_[role], one);
            PinThreads(bare.Pid(role), one);
        }
        ++turn;
    }
    ~SharedCores()
    {
        for (qint64 client : clients_)
            PinThreads(client, all_);
    }
    SharedCores(const SharedCores&) = delete;
    SharedCores& operator=(const SharedCores&) = delete;

private:
    qint64 clients_[2];
    cpu_set_t all_;
};

void MeasureIdle(benchmark::State& state, bool video)
{
    QString error;
    if (!g_room->SetCameras(video, &error)) {
        state.SkipWithError("the cameras could not be switched");
        return;
    }
    // Without video the bare sound runs beside the clients, started with
    // the switch: both settle alike before the quiet minute.
    std::unique_ptr<BareSound> bare;
    if (!video) {
        bare = std::make_unique<BareSound>();
        if (!bare->Start())
            bare.reset();
    }
    velqo::test::LessonClient* clients[] = {&g_room->Teacher(), &g_room->Student()};
    const char* names[] = {"teacher", "student"};
    const qint64 pids[] = {clients[0]->Pid(), clients[1]->Pid()};
    std::unique_ptr<SharedCores> cores;
    if (bare)
        cores = std::make_unique<SharedCores>(pids, *bare);
    QThread::sleep(5);
    if (!video && (!bare || !bare->Running())) {
        state.SkipWithError("the bare sound pipelines did not run (gst-launch-1.0)");
        return;
    }
    for (auto _ : state) {
        ProcessTimes before[2];
        std::map<std::string, double> threads[2];
        Reading bare_before[2];
        for (int i = 0; i < 2; ++i) {
            before[i] = TimesOf(clients[i]->Pid());
            threads[i] = bench::CpuSecondsByThread(std::to_string(clients[i]->Pid()));
            if (bare)
                bare_before[i] = ReadProcess(bare->Pid(i));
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
            if (bare) {
                const Reading bare_after = ReadProcess(bare->Pid(i));
                bench::PrintThreadCpu("bare " + name, bare_before[i].threads, bare_after.threads, seconds);
                state.counters["bare_" + name + "_cpu_pct"] =
                    100.0 * (bare_after.seconds - bare_before[i].seconds) / seconds;
            }
        }
        state.SetIterationTime(seconds);
        if (bare) {
            g_ours.teacher.push_back(state.counters["teacher_cpu_pct"]);
            g_ours.student.push_back(state.counters["student_cpu_pct"]);
            g_bare.teacher.push_back(state.counters["bare_teacher_cpu_pct"]);
            g_bare.student.push_back(state.counters["bare_student_cpu_pct"]);
        }
    }
}

// Ours / bare of one role: the ratio of the medians, and the lowest and
// highest of the repetitions paired in the order they ran.
void PrintRoleRatio(const char* role, const std::vector<double>& ours, const std::vector<double>& bare)
{
    const bench::Ratio ratio = bench::CompareRepetitions(ours, bare);
    if (ratio.valid())
        std::printf("%s %.2f %% / %.2f %% = %s\n", role, bench::Median(ours), bench::Median(bare),
                    bench::TimingReporter::Describe(ratio).c_str());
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
    std::printf("\nprocessor share without video, ours / the bare sound pipelines (median of repetitions)\n");
    PrintRoleRatio("teacher", g_ours.teacher, g_bare.teacher);
    PrintRoleRatio("student", g_ours.student, g_bare.student);
    g_room = nullptr;
    return 0;
}
