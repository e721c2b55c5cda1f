// What the user waits for and what the client holds, each against the
// libraries' own floor in the same run: a private broker, devserver and the
// seeded student as a real client (test devices), with the seeded teacher
// waiting in the lesson with the camera on.
//   start -> login window painted: from the moment before the client's
//     process starts to the end of the expose that first put the login
//     window on the screen (first_paint_watch.h); floor:
//     user_waits_window_floor showing one window of the same size painting
//     the login window's background image, timed alike; the same window
//     drawn without OpenGL, as the client's windows before its first web
//     page are (user_waits_raster_window_floor: Qt's windows load OpenGL
//     otherwise); and the same window in a program linking the web engine
//     (user_waits_engine_window_floor).
//   login -> home page content: from the login command to the moment the
//     home page shows the upcoming course's enter button, asked every 20 ms;
//     floor: user_waits_page_floor making a bare QWebEngineView (its engine
//     started then, as the client's is after the login) on the same address
//     of the same devserver, asked alike.
//   "进入教室" -> first remote frame: from the click on the home page to the
//     first frame of the teacher's camera seen, the later of the engine's
//     first frame drawn into the classroom's view and the classroom
//     window's first paint on the screen; the entering road's own waits
//     (1000 ms before the request, 500 ms before the classroom shows) are
//     reported apart, and what is beyond them is compared with a bare
//     GStreamer pair of the client's camera format and codec texts
//     (video_rtp.h), from its start to the first decoded frame at the X
//     sink. A new user's first entry (GStreamer's registry made then) is
//     printed apart; the repetitions are a returning user's.
//   memory: resident and proportional, of the client with every process
//     below it, a few seconds after the login window, a few seconds after
//     the home page's content and MIROLAN_LESSON_SECONDS (60) after the
//     entering click; floors: the bare window, the bare web view, and the
//     bare web view with a bare pair of gst-launch-1.0 processes doing a
//     member's call work (camera and microphone sent, the other's video
//     shown in an X window and its sound decoded) for as long.
// Five repetitions of each, interleaved at random. Needs an X display:
// xvfb-run -a build/bench/user_waits_bench (MIROLAN_BENCH_PROCESSES prints
// the memory of every process; --login-window-only runs the login window
// and its bare windows alone, without the teacher's lesson).
#include "bench/support/process_memory.h"
#include "bench/support/ratio_reporter.h"
#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/video_rtp.h"
#include "tests/lesson/first_paint_watch.h"
#include "tests/lesson/lesson_room.h"
#include "tests/support/test_environment.h"
#include "tools/devserver/seed_data.h"

#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using velqo::test::MonotonicNs;

// The entering road's own waits.
constexpr double kFixedWaitsS = 1.5;
// How long a window or page is left before its memory is read.
constexpr int kSettleMs = 3000;
constexpr int kWaitMs = 60000;

velqo::test::LessonRoom* g_room = nullptr;
QString g_root;
// Learnt from an untimed start before the run.
QString g_login_width;
QString g_login_height;
QString g_login_image;
QString g_home_url;
QString g_home_user;

const QString kLoginWindow = QStringLiteral("velqo::LoginWidgetEx");
const QString kHomePage = QStringLiteral("velqo::HomePageWebWidget");
const QString kClassroom = QStringLiteral("velqo::ClassroomWidget");

QString CourseSelector()
{
    return QStringLiteral("button.enter[data-course=\"%1\"]").arg(velqo::SeedData::kUpcomingCourse);
}

int LessonSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("MIROLAN_LESSON_SECONDS");
    return seconds > 0 ? seconds : 60;
}

// Figures of each repetition by name, in the order they ran.
std::map<std::string, std::vector<double>> g_figures;

void KeepMemory(const std::string& name, long long root)
{
    const std::vector<bench::ProcessMemory> family = bench::FamilyMemory(root);
    bench::PrintFamilyMemory(name, family);
    const bench::ProcessMemory total = bench::TotalMemory(family);
    g_figures[name + " rss"].push_back(total.rss_mib);
    g_figures[name + " pss"].push_back(total.pss_mib);
}

// The number after "<word>=" or "<word> " in text; 0 when there is none.
long long NumberAfter(const QString& text, const QString& word)
{
    const QRegularExpression pattern(QRegularExpression::escape(word) + QStringLiteral("[= ](\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// --- ours ---

// The student's client of the login window and the home page, its login
// window's first paint reported; each start a returning user's (the user's
// data of the starts before stays).
class Waiter {
public:
    Waiter() : client_(g_root, QStringLiteral("waiter"), 1)
    {
        client_.SetEnvironment(QStringLiteral("MIROLAN_DRIVER_FIRST_PAINT"), kLoginWindow);
        client_.SetEnvironment(QStringLiteral("LD_BIND_NOW"), QStringLiteral("1"));
    }
    ~Waiter() { client_.Stop(); }

    // Seconds from the start to the login window on the screen; 0 on failure.
    double StartToLoginWindow()
    {
        if (!client_.Start(g_room->Server(), QString::fromStdString(g_room->Broker().Address())) ||
            !client_.WaitForOutput(QStringLiteral("driver: first-paint "), kWaitMs))
            return 0;
        const long long painted = NumberAfter(client_.Output(), QStringLiteral("first-paint"));
        return painted > client_.StartedNs() ? double(painted - client_.StartedNs()) / 1e9 : 0;
    }

    // Seconds from the login command to the home page's content; 0 on failure.
    double LoginToHomePage()
    {
        const velqo::SeedAccount& account = velqo::SeedData::AccountOf(1);
        const long long asked = MonotonicNs();
        if (!client_.Command(QStringLiteral("login %1 %2").arg(account.account, account.password)) ||
            !client_.Command(QStringLiteral("page-wait %1 %2").arg(kHomePage, CourseSelector())))
            return 0;
        const long long found = NumberAfter(client_.LastDetail(), QStringLiteral("found"));
        return found > asked ? double(found - asked) / 1e9 : 0;
    }

    velqo::test::LessonClient& Client() { return client_; }

private:
    velqo::test::LessonClient client_;
};

void BM_StartToLoginWindow(benchmark::State& state)
{
    for (auto _ : state) {
        Waiter waiter;
        const double seconds = waiter.StartToLoginWindow();
        if (seconds <= 0) {
            state.SkipWithError("the login window was not painted");
            return;
        }
        state.SetIterationTime(seconds);
        QThread::msleep(kSettleMs);
        KeepMemory("login window", waiter.Client().Pid());
    }
}

void BM_LoginToHomePage(benchmark::State& state)
{
    for (auto _ : state) {
        Waiter waiter;
        double seconds = waiter.StartToLoginWindow();
        if (seconds > 0)
            seconds = waiter.LoginToHomePage();
        if (seconds <= 0) {
            state.SkipWithError("the home page did not show the course");
            return;
        }
        state.SetIterationTime(seconds);
        QThread::msleep(kSettleMs);
        KeepMemory("home page", waiter.Client().Pid());
    }
}

// The moment the first line holding text appears in the client's console
// (the call engine's events) beyond its first `from` bytes; 0 on timeout.
long long ConsoleLineMoment(const velqo::test::LessonClient& client, const QString& text, int from)
{
    const QString path = client.ConsoleFile();
    qint64 seen = -1;
    for (const long long until = MonotonicNs() + kWaitMs * 1000000LL; MonotonicNs() < until;) {
        const qint64 size = QFileInfo(path).size();
        if (size != seen) {
            seen = size;
            if (client.ConsoleOutput().indexOf(text, from) >= 0)
                return MonotonicNs();
        }
        QThread::msleep(2);
    }
    return 0;
}

// The student's entry: logs in (a returning user), clicks "进入教室" on the
// home page and waits for the first frame of the teacher's camera; seconds
// from the click, 0 on failure. With a lesson, stays in it that long and
// keeps the memory of the client with its processes.
double EnterOnce(bool lesson)
{
    velqo::test::LessonClient student(g_root, QStringLiteral("entering"), 1);
    student.SetEnvironment(QStringLiteral("LD_BIND_NOW"), QStringLiteral("1"));
    student.SetEnvironment(QStringLiteral("MIROLAN_DRIVER_FIRST_PAINT"), kClassroom);
    QString error;
    if (!g_room->LogIn(student, 1, &error) ||
        !student.Command(QStringLiteral("page-wait %1 %2").arg(kHomePage, CourseSelector()))) {
        std::fprintf(stderr, "the student did not reach the home page: %s\n", error.toUtf8().constData());
        return 0;
    }
    const int from = student.ConsoleOutput().size();
    const long long clicked = MonotonicNs();
    if (!student.Command(QStringLiteral("page-click ") + CourseSelector()))
        return 0;
    const long long drawn = ConsoleLineMoment(student, QStringLiteral("OnFirstRemoteVideoFrame"), from);
    const long long painted = student.WaitForOutput(QStringLiteral("driver: first-paint "), kWaitMs)
                                  ? NumberAfter(student.Output(), QStringLiteral("first-paint"))
                                  : 0;
    if (drawn == 0 || painted == 0) {
        velqo::test::KeepClientLogs(velqo::test::LessonShotFolder(), {&student, &g_room->Teacher()});
        return 0;
    }
    // The frame is seen once both are there: drawn into the classroom's
    // view, and the classroom window on the screen.
    const long long shown = std::max(drawn, painted);
    if (lesson) {
        g_figures["frame drawn"].push_back(double(drawn - clicked) / 1e9);
        g_figures["classroom painted"].push_back(double(painted - clicked) / 1e9);
        g_figures["JoinCall calls"].push_back(
            student.Output().count(QStringLiteral("AvCallEngineProxy::JoinCall()")));
        const long long until = clicked + LessonSeconds() * 1000000000LL;
        while (MonotonicNs() < until)
            QThread::msleep(100);
        KeepMemory("lesson", student.Pid());
    }
    return double(shown - clicked) / 1e9;
}

void BM_EnterToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = EnterOnce(true);
        if (seconds <= 0) {
            state.SkipWithError("no frame of the teacher's camera");
            return;
        }
        state.SetIterationTime(seconds);
        g_figures["beyond the waits"].push_back(seconds - kFixedWaitsS);
    }
}

// --- the floors ---

// A floor process (a program beside this one) and its lines.
class FloorProcess {
public:
    FloorProcess(const char* program, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_BIND_NOW"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        started_ns_ = MonotonicNs();
        process_.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(program),
                       arguments);
    }
    ~FloorProcess()
    {
        process_.closeWriteChannel();
        process_.kill();
        process_.waitForFinished(5000);
    }

    // The number of the first line starting with word; 0 when none came.
    long long Await(const char* word)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kWaitMs) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith(word))
                    return line.mid(int(qstrlen(word))).trimmed().toLongLong() + (line == word);
            }
            if (!process_.waitForReadyRead(int(kWaitMs - waited.elapsed())))
                return 0;
        }
        return 0;
    }
    void Write(const char* line)
    {
        process_.write(line);
        process_.waitForBytesWritten(5000);
    }
    long long StartedNs() const { return started_ns_; }
    long long Pid() const { return process_.processId(); }

private:
    QProcess process_;
    long long started_ns_ = 0;
};

// A bare window of the login window's size and picture, from the start of
// its program to the end of its first expose; the program named.
void MeasureBareWindow(benchmark::State& state, const char* program, const std::string& memory)
{
    for (auto _ : state) {
        FloorProcess floor(program, {g_login_width, g_login_height, g_login_image});
        const long long painted = floor.Await("painted");
        if (painted <= floor.StartedNs())
            return state.SkipWithError("the bare window did not paint");
        state.SetIterationTime(double(painted - floor.StartedNs()) / 1e9);
        QThread::msleep(kSettleMs);
        KeepMemory(memory, floor.Pid());
    }
}

void BM_BareWindow(benchmark::State& state)
{
    MeasureBareWindow(state, "user_waits_window_floor", "bare window");
}

// The same drawn on the raster path alone, as the client's first windows.
void BM_BareRasterWindow(benchmark::State& state)
{
    MeasureBareWindow(state, "user_waits_raster_window_floor", "bare raster window");
}

// The same in a program that links the web engine.
void BM_BareWindowWithWebEngine(benchmark::State& state)
{
    MeasureBareWindow(state, "user_waits_engine_window_floor", "bare window with web engine");
}

void BM_BareWebView(benchmark::State& state)
{
    for (auto _ : state) {
        FloorProcess floor("user_waits_page_floor", {g_home_url, CourseSelector(), g_home_user});
        if (!floor.Await("ready")) {
            state.SkipWithError("the bare web view did not start");
            return;
        }
        const long long asked = MonotonicNs();
        floor.Write("go\n");
        const long long found = floor.Await("found");
        if (found <= asked) {
            state.SkipWithError("the bare web view did not show the course");
            return;
        }
        state.SetIterationTime(double(found - asked) / 1e9);
        QThread::msleep(kSettleMs);
        KeepMemory("bare web view", floor.Pid());
    }
}

// The camera as the client's test device makes it, in the classroom's
// format, as the engine's capture converts it.
std::string CameraText()
{
    return "videotestsrc is-live=true pattern=smpte ! videoconvert ! videoscale ! videorate ! "
           "video/x-raw,format=I420,width=320,height=180,framerate=15/1";
}

std::string VideoReceiverText(int port, const std::string& sink)
{
    namespace rtp = velqo::rtcsdk::video_rtp;
    return "udpsrc address=127.0.0.1 port=" + std::to_string(port) + " caps=\"" + rtp::RtpCaps() + "\" ! " +
           rtp::DecoderText() + " ! videoconvert ! video/x-raw,format=BGRx ! " + sink;
}

std::string VideoSenderText(int port)
{
    return CameraText() + " ! " + velqo::rtcsdk::video_rtp::EncoderText() +
           " ! udpsink host=127.0.0.1 port=" + std::to_string(port) + " sync=false async=false";
}

// Free UDP ports of loopback, each held while the next is chosen.
std::vector<int> FreePorts(int count)
{
    std::vector<std::unique_ptr<QUdpSocket>> held;
    std::vector<int> ports;
    for (int i = 0; i < count; ++i) {
        held.push_back(std::make_unique<QUdpSocket>());
        if (!held.back()->bind(QHostAddress(QHostAddress::LocalHost), 0))
            return {};
        ports.push_back(held.back()->localPort());
    }
    return ports;
}

GstPadProbeReturn OnFirstFrame(GstPad*, GstPadProbeInfo*, gpointer moment)
{
    long long expected = 0;
    static_cast<std::atomic<long long>*>(moment)->compare_exchange_strong(expected, MonotonicNs());
    return GST_PAD_PROBE_REMOVE;
}

GstElement* Launch(const std::string& text)
{
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(text.c_str(), &error);
    if (error) {
        std::fprintf(stderr, "bare pipeline: %s\n", error->message);
        g_error_free(error);
    }
    return pipeline;
}

// A bare pair from its start to the first decoded frame about to be drawn
// by the receiver's X sink.
void BM_BarePairFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        const std::vector<int> ports = FreePorts(1);
        if (ports.empty())
            return state.SkipWithError("no free port");
        std::atomic<long long> first{0};
        const long long started = MonotonicNs();
        GstElement* receiver =
            Launch(VideoReceiverText(ports[0], "ximagesink name=frames sync=false handle-events=false"));
        GstElement* sender = Launch(VideoSenderText(ports[0]));
        GstElement* sink = receiver ? gst_bin_get_by_name(GST_BIN(receiver), "frames") : nullptr;
        if (sink) {
            GstPad* pad = gst_element_get_static_pad(sink, "sink");
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &OnFirstFrame, &first, nullptr);
            gst_object_unref(pad);
            gst_object_unref(sink);
        }
        const bool playing = sink && sender &&
                             gst_element_set_state(receiver, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE &&
                             gst_element_set_state(sender, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
        for (int waited = 0; playing && first == 0 && waited < 10000; ++waited)
            QThread::msleep(1);
        for (GstElement* pipeline : {sender, receiver}) {
            if (!pipeline)
                continue;
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
        if (first == 0) {
            state.SkipWithError("the bare pair showed no frame");
            return;
        }
        state.SetIterationTime(double(first - started) / 1e9);
        g_figures["bare pair first frame"].push_back(double(first - started) / 1e9);
    }
}

// One member's call work as gst-launch-1.0 does it: its camera and
// microphone sent, the other's video decoded into an X window and its sound
// decoded into a clocked sink.
QStringList BareMemberArguments(int video_out, int audio_out, int video_in, int audio_in)
{
    namespace audio = velqo::rtcsdk::audio_rtp;
    std::string text =
        VideoSenderText(video_out) + " " +
        VideoReceiverText(video_in, "ximagesink sync=false handle-events=false") +
        " audiotestsrc is-live=true wave=sine-table freq=440 volume=0.5 ! audio/x-raw,format=S16LE,channels=1,"
        "rate=" +
        std::to_string(audio::kClockRate) + " ! " + audio::EncoderText() +
        " ! udpsink host=127.0.0.1 port=" + std::to_string(audio_out) +
        " sync=false async=false udpsrc address=127.0.0.1 port=" + std::to_string(audio_in) +
        " caps=" + audio::RtpCaps() + " ! " + audio::DecoderText() + " ! fakesink sync=true";
    // The texts name their elements, which must differ within one pipeline.
    for (const std::string name : {" name=jitter", " name=encoder"}) {
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name))
            text.erase(at, name.size());
    }
    // gst-launch-1.0 takes the description a word an argument; the caps
    // in quotes are one word.
    QStringList words{QStringLiteral("-q")};
    for (const QString& word : QString::fromStdString(text).split(
             QRegularExpression(QStringLiteral(" (?=(?:[^\"]*\"[^\"]*\")*[^\"]*$)"))))
        words << QString(word).remove(QLatin1Char('"'));
    return words;
}

void BM_BarePairLesson(benchmark::State& state)
{
    for (auto _ : state) {
        const std::vector<int> ports = FreePorts(4);
        if (ports.empty())
            return state.SkipWithError("no free port");
        QProcess members[2];
        members[0].start(QStringLiteral("gst-launch-1.0"),
                         BareMemberArguments(ports[0], ports[1], ports[2], ports[3]));
        members[1].start(QStringLiteral("gst-launch-1.0"),
                         BareMemberArguments(ports[2], ports[3], ports[0], ports[1]));
        const long long started = MonotonicNs();
        bool running = members[0].waitForStarted(10000) && members[1].waitForStarted(10000);
        const long long until = started + LessonSeconds() * 1000000000LL;
        // A process that ended is noticed in the wait for its end.
        while (running && MonotonicNs() < until)
            running = !members[0].waitForFinished(50) && !members[1].waitForFinished(50);
        if (running)
            KeepMemory("bare pair", members[0].processId());
        for (QProcess& member : members) {
            member.kill();
            member.waitForFinished(5000);
        }
        if (!running) {
            state.SkipWithError("the bare pair did not run (gst-launch-1.0)");
            return;
        }
        state.SetIterationTime(double(MonotonicNs() - started) / 1e9);
    }
}

BENCHMARK(BM_StartToLoginWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRasterWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWindowWithWebEngine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginToHomePage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWebView)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterToFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePairFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePairLesson)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// --- before and after the run ---

// An untimed start: the size of the login window and its background for
// the floor; with the home page, that page's address and user too.
bool LearnTheWay(bool home_page, QString* error)
{
    Waiter waiter;
    if (waiter.StartToLoginWindow() <= 0 || !waiter.Client().Command(QStringLiteral("windows"))) {
        *error = QStringLiteral("no login window");
        return false;
    }
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("LoginWidget\\w*\\((\\d+)x(\\d+)\\)"))
            .match(waiter.Client().LastDetail());
    g_login_width = size.captured(1);
    g_login_height = size.captured(2);
    QDirIterator skins(waiter.Client().Folder() + QStringLiteral("/skins"),
                       {QStringLiteral("bk_v2_0_stu.png")}, QDir::Files,
                       QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    g_login_image = skins.hasNext() ? skins.next() : QString();
    if (!size.hasMatch() || g_login_image.isEmpty()) {
        *error = QStringLiteral("no login window's size or picture: ") + waiter.Client().LastDetail();
        return false;
    }
    if (!home_page)
        return true;
    if (waiter.LoginToHomePage() <= 0 || !waiter.Client().Command(QStringLiteral("page-url ") + kHomePage)) {
        *error = QStringLiteral("no home page");
        return false;
    }
    g_home_url = waiter.Client().LastDetail();
    if (!waiter.Client().Command(QStringLiteral("page-value %1 JSON.stringify(user)").arg(kHomePage))) {
        *error = QStringLiteral("no user on the home page");
        return false;
    }
    g_home_user = waiter.Client().LastDetail();
    return !g_home_url.isEmpty();
}

// The teacher in the lesson, the camera on, waiting for the student.
bool TeacherWaits(QString* error)
{
    velqo::test::LessonClient& teacher = g_room->Teacher();
    const uint uid = velqo::SeedData::AccountOf(0).agora_uid;
    return g_room->StartServices(error) && g_room->LogIn(teacher, 0, error) &&
           g_room->Enter(teacher, error) &&
           teacher.Command(QStringLiteral("invoke velqo::ClassroomWidget OnOpenCamera %1u true").arg(uid));
}

void PrintRatio(const char* what, const std::string& ours, const std::string& floor)
{
    const bench::Ratio ratio = bench::CompareRepetitions(g_figures[ours], g_figures[floor]);
    if (ratio.valid())
        std::printf("%-40s %8.1f / %8.1f = %s\n", what, bench::Median(g_figures[ours]),
                    bench::Median(g_figures[floor]), bench::TimingReporter::Describe(ratio).c_str());
}

void PrintResults(const bench::TimingReporter& reporter, bool login_window_only)
{
    const auto time = [&](const char* what, const char* ours, const char* floor) {
        const std::string suffix = "/iterations:1/manual_time";
        const bench::Ratio ratio = reporter.Compare(ours + suffix, floor + suffix);
        if (ratio.valid())
            std::printf("%-40s %s\n", what, bench::TimingReporter::Describe(ratio).c_str());
    };
    std::printf("\nwaits, ours / floor (ratio of the medians, lowest-highest of the pairs)\n");
    time("start -> login window painted", "BM_StartToLoginWindow", "BM_BareWindow");
    time("  against a window drawn without OpenGL", "BM_StartToLoginWindow", "BM_BareRasterWindow");
    time("  against a window linking the web engine", "BM_StartToLoginWindow", "BM_BareWindowWithWebEngine");
    time("login -> home page content", "BM_LoginToHomePage", "BM_BareWebView");
    if (login_window_only) {
        std::printf("\nmemory with every process below, ours / floor (MiB)\n");
        for (const char* kind : {" rss", " pss"}) {
            PrintRatio((std::string("login window / bare window") + kind).c_str(),
                       std::string("login window") + kind, std::string("bare window") + kind);
            PrintRatio((std::string("  / bare window without OpenGL") + kind).c_str(),
                       std::string("login window") + kind, std::string("bare raster window") + kind);
        }
        return;
    }
    const std::string suffix = "/iterations:1/manual_time";
    const bench::Timing enter = reporter.Stats("BM_EnterToFirstFrame" + suffix);
    const bench::Timing pair = reporter.Stats("BM_BarePairFirstFrame" + suffix);
    std::printf(
        "enter -> first remote frame seen: %.0f ms median (the frame drawn %.0f ms, the classroom window "
        "painted %.0f ms after the click), of which the road's fixed waits %.0f ms\n",
        enter.median, bench::Median(g_figures["frame drawn"]) * 1e3,
        bench::Median(g_figures["classroom painted"]) * 1e3, kFixedWaitsS * 1e3);
    PrintRatio("beyond the fixed waits / bare pair (s)", "beyond the waits", "bare pair first frame");
    std::printf("bare pair's first frame: %.0f ms median\n", pair.median);
    std::printf("JoinCall calls per entry: median %.1f\n", bench::Median(g_figures["JoinCall calls"]));
    // The lesson's floor: the bare web view and the bare pair of the same
    // repetition, added.
    for (const char* kind : {" rss", " pss"}) {
        std::vector<double>& sum = g_figures[std::string("bare lesson") + kind];
        const std::vector<double>& view = g_figures[std::string("bare web view") + kind];
        const std::vector<double>& pair_memory = g_figures[std::string("bare pair") + kind];
        for (size_t i = 0; i < view.size() && i < pair_memory.size(); ++i)
            sum.push_back(view[i] + pair_memory[i]);
    }
    std::printf("\nmemory with every process below, ours / floor (MiB)\n");
    for (const char* kind : {" rss", " pss"}) {
        const std::string k = kind;
        PrintRatio(("login window / bare window" + k).c_str(), "login window" + k, "bare window" + k);
        PrintRatio(("  / bare window without OpenGL" + k).c_str(), "login window" + k,
                   "bare raster window" + k);
        PrintRatio(("  / bare window with web engine" + k).c_str(), "login window" + k,
                   "bare window with web engine" + k);
        PrintRatio(("home page / bare web view" + k).c_str(), "home page" + k, "bare web view" + k);
        PrintRatio(("lesson / bare web view + bare pair" + k).c_str(), "lesson" + k, "bare lesson" + k);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Everything of the run (the clients' and devserver's folders) lies
    // below one temporary folder that goes with it.
    velqo::test::ScopedTestEnvironment environment;
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    // The login window against its bare window, nothing else: the other
    // benchmarks are left out and no lesson is prepared.
    const bool login_window_only =
        QCoreApplication::arguments().contains(QStringLiteral("--login-window-only"));
    std::vector<char*> arguments(argv, argv + argc);
    static char only[] = "--benchmark_filter=^BM_(StartToLoginWindow|BareWindow|BareRasterWindow)/";
    if (login_window_only)
        arguments.push_back(only);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    bench::Initialize(&count, arguments.data());
    g_root = velqo::test::TestEnvironment::MakeFolder(QStringLiteral("lesson"));
    velqo::test::LessonRoom room(g_root);
    g_room = &room;
    QString error;
    const bool ready = login_window_only ? room.StartServices(&error) && LearnTheWay(false, &error)
                                         : TeacherWaits(&error) && LearnTheWay(true, &error);
    if (!ready) {
        std::fprintf(stderr, "no lesson: %s\n", error.toUtf8().constData());
        return 1;
    }
    if (login_window_only) {
        bench::TimingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintResults(reporter, true);
        g_room = nullptr;
        return 0;
    }
    // The student's first entry, outside the repetitions: the user's data of
    // a returning user (GStreamer's registry among it) for the timed ones.
    const double first_entry = EnterOnce(false);
    if (first_entry <= 0) {
        std::fprintf(stderr, "no first entry\n");
        return 1;
    }
    std::printf("a new user's first entry -> first remote frame seen: %.0f ms\n", first_entry * 1e3);
    bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintResults(reporter, false);
    g_room = nullptr;
    return 0;
}
