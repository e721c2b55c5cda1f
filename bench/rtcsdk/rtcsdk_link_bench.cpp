// Our call on a poor link, against a bare webrtcbin pair with the same
// codecs on the same link, in the same run. The lab's two homes (network
// namespaces behind address-translating routers, the direct path between
// them open, STUN and the lesson's broker over TLS on the public side):
// the teacher in home A, the student in home B, each sending the test
// camera and microphone; home A's link is shaped both ways per case, or
// its way up alone (tbf for the rate, iptables' random drop for the
// loss). Over our call the teacher also draws a stroke (300 bytes) every
// 250 ms and both write a chat line every two seconds through the
// lesson's broker, over the same link (the broker sends each line back to
// its sender too).
//
// Per case and for ours and the bare pair, each way (teacher's ear and
// view | student's): the share of sound frames that came in time to be
// played (not concealed), the share of time the picture stood still, the
// strokes' and chat lines' delay (p50/p95, both ways together; p95 also
// once the way settled, from 10 s after it changed: a way that narrows
// at once holds what was already sent for seconds, which no sender can
// take back) and, where the link clears after a minute, the seconds
// until each member's video sends 90 % of its clean rate again and holds
// it 5 s. Each run: joining, 10 s clean, then the case's time shaped (30 s for loss and 500 kbit/s, 40 s for
// 150 and 80 kbit/s, 60 s for the minute of 150 kbit/s followed by up to 45 s clean; a last case stops both
// members' programs for 20 s on a clear link, as a laptop's sleep, and watches them recover); about 16
// minutes in all. --quick halves the shaped times;
// --case N runs the N-th case alone, --ours without the bare pair.
// MIROLAN_LINK_BENCH_LOGS names a folder for the engines' logs;
// MIROLAN_LINK_BENCH_TRACE prints the members' lines as they come.
#include "bench/support/ratio_reporter.h"
#include "platform/rtcsdk/audio_rtp.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/network_lab.h"
#include "tests/support/tls_certificates.h"
#include "tests/support/turn_relay.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using velqo::test::NetworkLab;
using Clock = std::chrono::steady_clock;

constexpr unsigned kTeacher = 1001;
constexpr unsigned kStudent = 1002;
constexpr char kCall[] = "link-bench-call";
constexpr char kLesson[] = "link-bench-lesson";
constexpr int kStunPort = 3479;
constexpr auto kWarmUp = std::chrono::seconds(10);
constexpr auto kRecoveryWatch = std::chrono::seconds(45);
constexpr auto kFirstMeasure = std::chrono::seconds(1);
// A rate counts as back once it held this long: what a member sent over
// the moment it woke (the frames its camera caught up on) is no rate.
constexpr auto kRecoveryHeld = std::chrono::seconds(5);
constexpr auto kSettle = std::chrono::seconds(10);

struct Status {
    Clock::time_point at;
    long frames = 0;
    long frozen_ms = 0;
    long expected = 0;
    long arrived = 0;
    int target = 0;
    int sent = 0;
    bool paused = false;
};

struct Delay {
    Clock::time_point at;
    bool stroke = false;
    double ms = 0;
};

// A member program in a home: its status lines and the delays it reports
// as they come; a bare peer's signalling lines go to its partner.
class Member {
public:
    Member(NetworkLab& lab, NetworkLab::Place home, const QStringList& arguments, const char* name)
        : name_(name)
    {
        const std::vector<std::string> prefix = lab.Prefix(home);
        QStringList words;
        for (size_t i = 1; i < prefix.size(); ++i)
            words << QString::fromStdString(prefix[i]);
        words << QStringLiteral(LINK_MEMBER_PROGRAM) << arguments;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LD_BIND_NOW"), QStringLiteral("1"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { Read(); });
        process_.start(QString::fromStdString(prefix.front()), words);
        process_.waitForStarted(5000);
    }
    ~Member()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    void PairWith(Member* partner) { partner_ = partner; }
    // Stops the member program, or lets it go on, with what it runs under
    // (a laptop's sleep: its client stands still, the way stays).
    void Signal(int signal)
    {
        std::vector<pid_t> all{static_cast<pid_t>(process_.processId())};
        for (size_t i = 0; i < all.size(); ++i) {
            std::ifstream children("/proc/" + std::to_string(all[i]) + "/task/" + std::to_string(all[i]) +
                                   "/children");
            pid_t child = 0;
            while (children >> child)
                all.push_back(child);
        }
        for (pid_t pid : all)
            ::kill(pid, signal);
    }
    const std::vector<Status>& Statuses() const { return statuses_; }
    const std::vector<Delay>& Delays() const { return delays_; }
    // The last status at or before at.
    Status At(Clock::time_point at) const
    {
        Status found;
        for (const Status& status : statuses_)
            if (status.at <= at)
                found = status;
        return found;
    }

private:
    void Read()
    {
        while (process_.canReadLine()) {
            const std::string line = process_.readLine().trimmed().toStdString();
            if (line.compare(0, 7, "signal ") == 0) {
                if (partner_)
                    partner_->process_.write(QByteArray::fromStdString(line + "\n"));
            } else if (line.compare(0, 7, "status ") == 0) {
                statuses_.push_back(Parse(line));
                Trace(line);
            } else if (line.compare(0, 6, "delay ") == 0) {
                const bool stroke = line.compare(6, 6, "stroke") == 0;
                Trace(line);
                delays_.push_back({Clock::now(), stroke, std::atof(line.c_str() + line.rfind(' ') + 1)});
            } else {
                std::fprintf(stderr, "  %s: %s\n", name_, line.c_str());
            }
        }
    }
    // Stamped as the engines' logs are, to be read against them.
    void Trace(const std::string& line) const
    {
        if (qEnvironmentVariableIsSet("MIROLAN_LINK_BENCH_TRACE"))
            std::fprintf(
                stderr, "  %s %s %s\n",
                QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8().constData(),
                name_, line.c_str());
    }
    static Status Parse(const std::string& line)
    {
        Status status;
        status.at = Clock::now();
        auto field = [&line](const char* name) {
            const std::string key = std::string(" ") + name + "=";
            const size_t at = line.find(key);
            return at == std::string::npos ? 0L : std::atol(line.c_str() + at + key.size());
        };
        status.frames = field("frames");
        status.frozen_ms = field("frozen_ms");
        status.expected = field("expected");
        status.arrived = field("arrived");
        status.target = static_cast<int>(field("target"));
        status.sent = static_cast<int>(field("sent"));
        status.paused = field("paused") != 0;
        return status;
    }

    const char* name_;
    QProcess process_;
    Member* partner_ = nullptr;
    std::vector<Status> statuses_;
    std::vector<Delay> delays_;
};

void Pump(Clock::duration span)
{
    const auto until = Clock::now() + span;
    while (Clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool PumpUntil(const std::function<bool()>& done, Clock::duration timeout)
{
    const auto until = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > until)
            return false;
        Pump(std::chrono::milliseconds(50));
    }
    return true;
}

struct Case {
    const char* name;
    int rate_kbit;  // 0: no limit
    double loss;
    int seconds;
    bool then_clean;
    bool up_only = false;  // home A's way down stays clear
    bool stopped = false;  // both members stand still the case's time, the link clear
};

// What one run measured, each way: [0] the teacher's (home A), [1] the
// student's.
struct Figures {
    bool ok = false;
    double in_time[2] = {0, 0};  // sound frames that came in time, %
    double frozen[2] = {0, 0};   // of the time, %
    double stroke_p50 = 0, stroke_p95 = 0, chat_p50 = 0, chat_p95 = 0;
    double settled_stroke_p95 = 0, settled_chat_p95 = 0;
    int strokes = 0;
    double recovery_s[2] = {-1, -1};  // -1: not within the watch
    int clean_bps[2] = {0, 0};
    int shaped_bps[2] = {0, 0};  // the video's sent rate at the end of the shaped time
};

// Where the bare pair never froze there is no ratio: ours is said as it is.
std::string FrozenRatio(double ours, double bare)
{
    if (bare <= 0)
        return ours > 0 ? "- (bare 0 %)" : "- (neither)";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ours / bare);
    return text;
}

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<size_t>(share * static_cast<double>(values.size())))];
}

class LinkBench {
public:
    bool SetUp()
    {
        const std::string unavailable = NetworkLab::Unavailable();
        if (!unavailable.empty()) {
            std::fprintf(stderr, "no network namespaces here: %s\n", unavailable.c_str());
            return false;
        }
        if (!lab_.Build() || !lab_.SetDirectPath(true)) {
            std::fprintf(stderr, "lab: %s\n", lab_.Error().c_str());
            return false;
        }
        if (!certificates_.Make({std::string("IP:") + NetworkLab::kPublicAddress})) {
            std::fprintf(stderr, "certificates: %s\n", certificates_.Error().c_str());
            return false;
        }
        bool started = false;
        lab_.Inside(NetworkLab::kPublic, [&] {
            broker_.UseTls(certificates_.CertFile(), certificates_.KeyFile(), NetworkLab::kPublicAddress);
            velqo::turnaccess::TurnSettings settings;
            settings.listen_address = NetworkLab::kPublicAddress;
            settings.stun_port = kStunPort;
            settings.secret = "link-bench";
            // The administrator reaches the broker on its loopback.
            started = broker_.Start() && relay_.Start(settings) &&
                      broker_.ProvisionLesson(kLesson, kCall, {kTeacher, kStudent});
        });
        if (!started) {
            std::fprintf(stderr, "broker or STUN: %s %s\n", broker_.Error().c_str(), relay_.Error().c_str());
            return false;
        }
        return true;
    }

    // Home A's link both ways (or up alone): up on the router's public
    // side, down on its side towards home A.
    bool Shape(int rate_kbit, double loss, bool up_only = false)
    {
        if (!lab_.ShapeUplink(NetworkLab::kRouterA, rate_kbit, loss))
            return false;
        lab_.Run(NetworkLab::kRouterA, {"netns", "/usr/sbin/tc", "qdisc", "del", "dev", "lan", "root"});
        return rate_kbit <= 0 || up_only ||
               lab_.Run(NetworkLab::kRouterA,
                        {"netns", "/usr/sbin/tc", "qdisc", "add", "dev", "lan", "root", "tbf", "rate",
                         std::to_string(rate_kbit) + "kbit", "burst", "16kb", "latency", "200ms"});
    }

    Figures Run(const Case& c, bool bare, int seconds)
    {
        Figures figures;
        Shape(0, 0);
        const QString ice = QStringLiteral("stun://%1:%2").arg(NetworkLab::kPublicAddress).arg(kStunPort);
        auto arguments = [&](unsigned uid, unsigned peer) {
            QStringList words{QStringLiteral("--ice"),  ice,
                              QStringLiteral("--uid"),  QString::number(uid),
                              QStringLiteral("--peer"), QString::number(peer)};
            if (bare) {
                words << QStringLiteral("--bare");
                if (uid == kTeacher)
                    words << QStringLiteral("--offer");
                return words;
            }
            words << QStringLiteral("--broker")
                  << QStringLiteral("%1:%2").arg(NetworkLab::kPublicAddress).arg(broker_.TlsPort())
                  << QStringLiteral("--ca") << QString::fromStdString(certificates_.CaFile())
                  << QStringLiteral("--channel") << QString::fromLatin1(kCall) << QStringLiteral("--lesson")
                  << QString::fromLatin1(kLesson);
            if (uid == kTeacher)
                words << QStringLiteral("--draw");
            if (qEnvironmentVariableIsSet("MIROLAN_LINK_BENCH_LOGS"))
                words << QStringLiteral("--log")
                      << QStringLiteral("%1/%2-%3.log")
                             .arg(qEnvironmentVariable("MIROLAN_LINK_BENCH_LOGS"))
                             .arg(QString::fromLatin1(c.name)
                                      .replace(QLatin1Char(' '), QLatin1Char('_'))
                                      .remove(QLatin1Char('/'))
                                      .remove(QLatin1Char('%'))
                                      .remove(QLatin1Char(',')))
                             .arg(uid);
            return words;
        };
        Member teacher(lab_, NetworkLab::kHomeA, arguments(kTeacher, kStudent), "teacher");
        Member student(lab_, NetworkLab::kHomeB, arguments(kStudent, kTeacher), "student");
        teacher.PairWith(&student);
        student.PairWith(&teacher);
        Member* members[2] = {&teacher, &student};
        const bool flowing = PumpUntil(
            [&] {
                for (Member* member : members)
                    if (member->Statuses().empty() || member->Statuses().back().frames == 0 ||
                        member->Statuses().back().arrived == 0)
                        return false;
                return true;
            },
            std::chrono::seconds(60));
        if (!flowing) {
            std::fprintf(stderr, "  %s %s: no media both ways within 60 s\n", c.name, bare ? "bare" : "ours");
            return figures;
        }
        Pump(kWarmUp);
        const auto start = Clock::now();
        for (int i = 0; i < 2; ++i)
            figures.clean_bps[i] = MeanSent(*members[i], start - std::chrono::seconds(5), start);
        if (c.stopped)
            for (Member* member : members)
                member->Signal(SIGSTOP);
        else
            Shape(c.rate_kbit, c.loss, c.up_only);
        // The moment the engines' logs are read against.
        if (qEnvironmentVariableIsSet("MIROLAN_LINK_BENCH_TRACE"))
            std::printf(
                "  shaped at %s\n",
                QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8().constData());
        Pump(std::chrono::seconds(seconds));
        if (c.stopped)
            for (Member* member : members)
                member->Signal(SIGCONT);
        const auto end = Clock::now();
        for (int i = 0; i < 2; ++i) {
            const Status from = members[i]->At(start);
            const Status to = members[i]->At(end);
            figures.in_time[i] = SoundInTime(*members[i], start, end);
            figures.frozen[i] =
                100.0 * static_cast<double>(to.frozen_ms - from.frozen_ms) /
                static_cast<double>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(to.at - from.at).count());
            figures.shaped_bps[i] = to.sent;
        }
        std::vector<double> strokes, chat, settled_strokes, settled_chat;
        for (Member* member : members)
            for (const Delay& delay : member->Delays()) {
                if (delay.at < start || delay.at > end)
                    continue;
                (delay.stroke ? strokes : chat).push_back(delay.ms);
                if (delay.at >= start + kSettle)
                    (delay.stroke ? settled_strokes : settled_chat).push_back(delay.ms);
            }
        figures.strokes = static_cast<int>(strokes.size());
        figures.stroke_p50 = Percentile(strokes, 0.5);
        figures.stroke_p95 = Percentile(strokes, 0.95);
        figures.chat_p50 = Percentile(chat, 0.5);
        figures.chat_p95 = Percentile(chat, 0.95);
        figures.settled_stroke_p95 = Percentile(settled_strokes, 0.95);
        figures.settled_chat_p95 = Percentile(settled_chat, 0.95);
        if (c.then_clean && !bare) {
            Shape(0, 0);
            const auto cleared = Clock::now();
            // Per member: the status read up to, and since when the rate held.
            size_t read[2] = {0, 0};
            Clock::time_point held_since[2] = {};
            PumpUntil(
                [&] {
                    for (int i = 0; i < 2; ++i) {
                        // Only what was measured since: a member that stood still
                        // says what it sent before for a moment (its next measure
                        // of what it sent spans the stop, and is left out).
                        const std::vector<Status>& statuses = members[i]->Statuses();
                        for (; read[i] < statuses.size() && figures.recovery_s[i] < 0; ++read[i]) {
                            const Status& status = statuses[read[i]];
                            if (status.at <= cleared + kFirstMeasure ||
                                status.sent < figures.clean_bps[i] * 9 / 10) {
                                held_since[i] = {};
                                continue;
                            }
                            if (held_since[i] == Clock::time_point{})
                                held_since[i] = status.at;
                            if (status.at - held_since[i] >= kRecoveryHeld)
                                figures.recovery_s[i] =
                                    std::chrono::duration<double>(held_since[i] - cleared).count();
                        }
                    }
                    return figures.recovery_s[0] >= 0 && figures.recovery_s[1] >= 0;
                },
                kRecoveryWatch + kRecoveryHeld);
        }
        figures.ok = true;
        return figures;
    }

private:
    // Frames in time against frames due: a member's receiver made anew (the
    // other left the call for a while) counts from nothing again, and the
    // time without any receiver counts as sound missed.
    static double SoundInTime(const Member& member, Clock::time_point from, Clock::time_point to)
    {
        Status last = member.At(from);
        long expected = 0, arrived = 0;
        for (const Status& status : member.Statuses()) {
            if (status.at <= from || status.at > to)
                continue;
            const bool anew = status.expected < last.expected;
            expected += anew ? status.expected : status.expected - last.expected;
            arrived += anew ? status.arrived : status.arrived - last.arrived;
            last = status;
        }
        const long due =
            static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count() /
                              velqo::rtcsdk::audio_rtp::kFrameMs);
        // Status lines come every quarter second: the span is that uncertain.
        expected = std::max(expected, due * 49 / 50);
        return expected > 0 ? 100.0 * static_cast<double>(arrived) / static_cast<double>(expected) : 0;
    }

    static int MeanSent(const Member& member, Clock::time_point from, Clock::time_point to)
    {
        double sum = 0;
        int count = 0;
        for (const Status& status : member.Statuses())
            if (status.at >= from && status.at <= to && status.sent > 0) {
                sum += status.sent;
                ++count;
            }
        return count > 0 ? static_cast<int>(sum / count) : 0;
    }

    NetworkLab lab_;
    velqo::test::TlsCertificates certificates_;
    velqo::test::MosquittoBroker broker_;
    velqo::test::TurnRelay relay_;
};

void Print(const char* who, const Figures& f, bool ours, bool recovery)
{
    if (!f.ok) {
        std::printf("  %-5s no media both ways\n", who);
        return;
    }
    std::printf("  %-5s sound in time %5.1f|%5.1f %%  frozen %5.1f|%5.1f %%", who, f.in_time[0], f.in_time[1],
                f.frozen[0], f.frozen[1]);
    if (ours)
        std::printf(
            "  stroke p50/p95 %4.0f/%4.0f ms (%d), settled p95 %4.0f  chat p50/p95 %4.0f/%4.0f ms, settled p95 "
            "%4.0f  video sent %d|%d of %d|%d b/s",
            f.stroke_p50, f.stroke_p95, f.strokes, f.settled_stroke_p95, f.chat_p50, f.chat_p95,
            f.settled_chat_p95, f.shaped_bps[0], f.shaped_bps[1], f.clean_bps[0], f.clean_bps[1]);
    if (recovery)
        std::printf("  recovered to 90 %% in %.1f|%.1f s (-1: not within %lld s)", f.recovery_s[0],
                    f.recovery_s[1], static_cast<long long>(kRecoveryWatch.count()));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    bench::Initialize(&argc, argv, 1);
    const QStringList arguments = application.arguments();
    const bool quick = arguments.contains(QStringLiteral("--quick"));
    // --ours leaves the bare pair out (while tuning; its figures are the baseline).
    const bool ours_only = arguments.contains(QStringLiteral("--ours"));
    // --case N runs the N-th case alone (from 1).
    const int only = arguments.indexOf(QStringLiteral("--case")) > 0
                         ? arguments.value(arguments.indexOf(QStringLiteral("--case")) + 1).toInt()
                         : 0;
    const Case cases[] = {
        {"loss 5 %", 0, 0.05, 30, false},
        {"loss 20 %", 0, 0.20, 30, false},
        {"500 kbit/s", 500, 0, 30, false},
        {"150 kbit/s", 150, 0, 40, false},
        {"80 kbit/s", 80, 0, 40, false},
        {"150 kbit/s a minute, then clean", 150, 0, 60, true},
        {"80 kbit/s up alone", 80, 0, 40, false, true},
        {"both stopped 20 s, then clean", 0, 0, 20, true, false, true},
    };
    LinkBench bench;
    if (!bench.SetUp())
        return 1;
    std::printf("each way: teacher (home A, the shaped link) | student\n");
    int number = 0;
    for (const Case& c : cases) {
        if (only > 0 && ++number != only)
            continue;
        const int seconds = quick ? c.seconds / 2 : c.seconds;
        std::printf("%s (%d s shaped)\n", c.name, seconds);
        std::fflush(stdout);
        const Figures ours = bench.Run(c, false, seconds);
        Print("ours", ours, true, c.then_clean);
        std::fflush(stdout);
        if (ours_only)
            continue;
        const Figures bare = bench.Run(c, true, seconds);
        Print("bare", bare, false, false);
        if (ours.ok && bare.ok)
            std::printf("  frozen ours / bare: %s|%s\n", FrozenRatio(ours.frozen[0], bare.frozen[0]).c_str(),
                        FrozenRatio(ours.frozen[1], bare.frozen[1]).c_str());
        std::fflush(stdout);
    }
    return 0;
}
