// The call's video against bare GStreamer, on loopback, at the classroom's
// profile (320x180, 15 frames a second).
//
// Latency: every frame of the teacher's camera carries the moment it was
// captured (stamped_camera.h); the student's side reads it back from the
// frame it shows and takes its age then. Ours reads it from the picture the
// student's video view draws into the window the engine was given for the
// teacher (capture, VP8, RTP over UDP, jitter buffer, decoder, drawing: into
// the X window from the decoder's thread under X, through the window's
// thread elsewhere); the baseline reads it from the frames its
// receiver's X sink is about to draw in its own window (an appsink's when
// there is no display). Both use the encoder, payloader, jitter buffer and
// decoder texts of video_rtp.h and the same camera; every frame is one
// sample.
//
// CPU: two clients that each send their camera to the other and receive
// the other's, for three seconds; the process's CPU time per client. Ours
// includes the engines' broker traffic (the broker is a process of its own
// and is not counted) and the drawing into each window; the baseline is two
// senders and two receivers that draw what they receive in a window too.
// The engines' audio is off.
//
// Run under Xvfb (xvfb-run -a) to draw into native windows as the client
// does; without a display Qt's offscreen platform stands in.
#include "bench/rtcsdk/bare_webrtc_pair.h"
#include "bench/rtcsdk/call_bench_support.h"
#include "bench/rtcsdk/stamped_camera.h"
#include "bench/support/ratio_reporter.h"
#include "platform/rtcsdk/camera_capture.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/rtc_event_handler.h"
#include "platform/rtcsdk/video_rtp.h"
#include "platform/rtcsdk/video_view.h"
#include "tests/support/mosquitto_broker.h"

#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace rtcsdk = velqo::rtcsdk;

constexpr char kChannel[] = "bench-video";
constexpr char kAppId[] = "0123456789abcdef0123456789abcdef";
constexpr unsigned kTeacher = 1001;
constexpr unsigned kStudent = 1002;
constexpr int kProfile = 20;  // 320x180, 15 frames a second
// Frames after the first whose age is not taken: the first key frame and
// what queued behind it while the pipelines started.
constexpr int kSettlingFrames = 10;
constexpr int kFramesPerIteration = 30;
constexpr int kCpuWindowMs = 3000;
constexpr int kWaitMs = 5000;
constexpr auto kConnectTimeout = std::chrono::seconds(10);

velqo::test::MosquittoBroker* g_broker = nullptr;

rtcsdk::VideoFormat Format()
{
    return rtcsdk::FormatOfProfile(kProfile, false);
}

// Lets Qt's event loop run (the views draw on it) until ms have passed or
// done() holds; reports from other threads wake it (see FrameAges::Report).
template <typename Done>
bool RunEventsUntil(int ms, Done done)
{
    QElapsedTimer timer;
    timer.start();
    QTimer tick;  // so that the wait below always ends
    tick.start(50);
    while (!done()) {
        if (timer.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The ages of the stamped frames a receiver shows, in the order shown.
class FrameAges {
public:
    // A frame with its stamp (from any thread); a frame shown again (the
    // window repainted) is not a new sample.
    void Report(const uint8_t* bgrx, int width, int height, int stride)
    {
        uint32_t stamp = 0;
        const bool read = bench::ReadStamp(bgrx, width, height, stride, &stamp);
        const double age = read ? bench::StampAge(stamp) : 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A misread the check let through would be far off.
            if (!read || age > kWaitMs / 1e3) {
                ++unreadable_;
                return;
            }
            if (shown_any_ && stamp == last_stamp_)
                return;
            shown_any_ = true;
            last_stamp_ = stamp;
            ages_.push_back(age);
        }
        // Wakes the waiting event loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    }

    // The age of the next frame shown, seconds; false when none came.
    bool Next(double* age)
    {
        const bool arrived = RunEventsUntil(kWaitMs, [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            return !ages_.empty();
        });
        if (!arrived)
            return false;
        std::lock_guard<std::mutex> lock(mutex_);
        *age = ages_.front();
        ages_.pop_front();
        return true;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ages_.clear();
    }
    int Unreadable()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return unreadable_;
    }

private:
    std::mutex mutex_;
    std::deque<double> ages_;
    uint32_t last_stamp_ = 0;
    bool shown_any_ = false;
    int unreadable_ = 0;
};

// --- ours: two engines in a call, each showing the other in a window ---

class JoinListener : public rtcsdk::IRtcEngineEventHandler {
public:
    void OnJoinChannelSuccess(const char*, unsigned, int) override { joined = true; }
    std::atomic<bool> joined{false};
};

// Reads each picture as the view draws it (on the thread that draws it).
class PaintWatch {
public:
    PaintWatch(rtcsdk::VideoView* view, FrameAges* ages) : view_(view)
    {
        view_->SetDrawnHandler([ages](const QImage& frame) {
            if (frame.format() == QImage::Format_RGB32)
                ages->Report(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine());
        });
    }
    ~PaintWatch()
    {
        if (view_)
            view_->SetDrawnHandler(nullptr);
    }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

private:
    QPointer<rtcsdk::VideoView> view_;
};

class Client {
public:
    Client(unsigned uid, unsigned shows, bool sends) : shows_(shows)
    {
        const rtcsdk::VideoFormat format = Format();
        window_.resize(format.width, format.height);
        window_.setWindowTitle(QString("uid %1 sees %2").arg(uid).arg(shows));
        window_.show();
        engine_ = rtcsdk::CreateRtcEngine();
        rtcsdk::RtcEngineContext context;
        context.event_handler = &listener_;
        context.app_id = kAppId;
        context.broker_port = g_broker->Port();
        bench::UseLinksWhenAsked(context);
        engine_->Initialize(context);
        engine_->DisableAudio();
        engine_->SetVideoProfile(kProfile, false);
        if (sends)
            engine_->EnableVideo();
        const std::string key = "ck-" + std::to_string(uid);
        engine_->JoinChannel(key.c_str(), kChannel, nullptr, uid);
    }
    ~Client()
    {
        watch_.reset();
        engine_->Release(true);
    }

    // Joined, the other's video set to this client's window.
    bool Ready()
    {
        if (!RunEventsUntil(kWaitMs, [this] { return listener_.joined.load(); }))
            return false;
        rtcsdk::VideoCanvas canvas;
        canvas.view = reinterpret_cast<void*>(window_.winId());
        canvas.render_mode = rtcsdk::kRenderFit;
        canvas.uid = shows_;
        if (engine_->SetupRemoteVideo(canvas) != rtcsdk::kRtcOk)
            return false;
        auto* view = window_.findChild<rtcsdk::VideoView*>();
        if (!view)
            return false;
        watch_ = std::make_unique<PaintWatch>(view, &ages);
        return true;
    }

    // What the window shows now, to look at.
    void SaveShot(const char* path) { window_.grab().save(QString::fromLocal8Bit(path)); }

    FrameAges ages;

private:
    unsigned shows_;
    QWidget window_;
    JoinListener listener_;
    rtcsdk::RtcEngine* engine_ = nullptr;
    std::unique_ptr<PaintWatch> watch_;
};

// --- the baseline: bare pipelines with the same settings ---

class BarePipeline {
public:
    explicit BarePipeline(const std::string& text)
    {
        GError* error = nullptr;
        pipeline_ = gst_parse_launch(text.c_str(), &error);
        if (error) {
            std::fprintf(stderr, "bare pipeline: %s\n", error->message);
            g_error_free(error);
        }
    }
    ~BarePipeline()
    {
        if (!pipeline_)
            return;
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    bool Play()
    {
        return pipeline_ && gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    GstElement* Pipeline() const { return pipeline_; }

private:
    GstElement* pipeline_ = nullptr;
};

std::string CameraText()
{
    const rtcsdk::VideoFormat format = Format();
    // As the engine's capture converts a camera's frames.
    return std::string(bench::kStampedCameraElement) +
           " ! videoconvert ! videoscale ! videorate ! video/x-raw,format=I420,width=" +
           std::to_string(format.width) + ",height=" + std::to_string(format.height) +
           ",framerate=" + std::to_string(format.fps) + "/1";
}

GstFlowReturn OnBareFrame(GstAppSink* sink, gpointer ages)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    const GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    int width = 0;
    int height = 0;
    gst_structure_get_int(caps, "width", &width);
    gst_structure_get_int(caps, "height", &height);
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        if (map.size >= static_cast<gsize>(width) * height * 4)
            static_cast<FrameAges*>(ages)->Report(map.data, width, height, width * 4);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Whether pictures can be drawn in windows of the X display.
bool OnDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return std::getenv("DISPLAY") && (!platform || std::string(platform) == "xcb");
}

// Decoded frames converted as the engine's receiver converts them for its
// view, and drawn in a window of their own as the engine's view draws them
// (GStreamer's plain X sink, which does nothing else); without a display,
// handed to an appsink. The sink is named "frames".
std::string ShowingText()
{
    if (OnDisplay())
        return "videoconvert ! video/x-raw,format=BGRx ! ximagesink name=frames sync=false handle-events=false";
    return "videoconvert ! video/x-raw,format=BGRx ! appsink name=frames sync=false max-buffers=2 drop=true";
}

// A frame about to be drawn by the X sink: its stamp is read as the
// appsink's are.
GstPadProbeReturn OnDrawnFrame(GstPad* pad, GstPadProbeInfo* info, gpointer ages)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    int width = 0;
    int height = 0;
    if (caps) {
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &width);
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "height", &height);
        gst_caps_unref(caps);
    }
    GstMapInfo map;
    if (buffer && width > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        if (map.size >= static_cast<gsize>(width) * height * 4)
            static_cast<FrameAges*>(ages)->Report(map.data, width, height, width * 4);
        gst_buffer_unmap(buffer, &map);
    }
    return GST_PAD_PROBE_OK;
}

// The ages of the frames reaching the sink "frames" of bin go to ages.
void WatchFrames(GstElement* bin, FrameAges* ages)
{
    GstElement* frames = bin ? gst_bin_get_by_name(GST_BIN(bin), "frames") : nullptr;
    if (!frames)
        return;
    if (GST_IS_APP_SINK(frames)) {
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &OnBareFrame;
        gst_app_sink_set_callbacks(GST_APP_SINK(frames), &callbacks, ages, nullptr);
    } else {
        GstPad* pad = gst_element_get_static_pad(frames, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &OnDrawnFrame, ages, nullptr);
        gst_object_unref(pad);
    }
    gst_object_unref(frames);
}

// One bare client over plain RTP: its camera to port `to`, the other's
// video from port `from` (decoded as the engine's receiver does); 0 leaves
// that half out.
class BareClient {
public:
    BareClient(int from, int to)
    {
        if (to) {
            sender_ = std::make_unique<BarePipeline>(CameraText() + " ! " + rtcsdk::video_rtp::EncoderText() +
                                                     " ! udpsink host=127.0.0.1 port=" + std::to_string(to) +
                                                     " sync=false async=false");
        }
        if (from) {
            receiver_ =
                std::make_unique<BarePipeline>("udpsrc address=127.0.0.1 port=" + std::to_string(from) +
                                               " caps=\"" + rtcsdk::video_rtp::RtpCaps() + "\" ! " +
                                               rtcsdk::video_rtp::DecoderText() + " ! " + ShowingText());
            WatchFrames(receiver_->Pipeline(), &ages);
        }
        ok_ = (!receiver_ || receiver_->Play()) && (!sender_ || sender_->Play());
    }
    bool Ok() const { return ok_; }

    FrameAges ages;

private:
    std::unique_ptr<BarePipeline> sender_;
    std::unique_ptr<BarePipeline> receiver_;
    bool ok_ = false;
};

// One bare client over webrtcbin: the same camera and decoding, webrtcbin
// set as the engine's links set it, its jitter buffer the only one.
class BareWebRtcClient {
public:
    explicit BareWebRtcClient(bool sends)
        : peer(bench::BareWebRtcMedia{rtcsdk::video_rtp::RtpCaps(),
                                      sends ? CameraText() + " ! " + rtcsdk::video_rtp::EncoderText() : "",
                                      rtcsdk::video_rtp::DepayloaderText() + " ! " + ShowingText(),
                                      bench::AskedIceServers()},
               nullptr, [this](GstElement* bin) { WatchFrames(bin, &ages); })
    {
    }

    FrameAges ages;
    bench::BareWebRtcPeer peer;
};

// --- measuring ---

double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * (values.size() - 1) + 0.5)];
}

// Each iteration takes the ages of kFramesPerIteration frames as the
// student shows them; its time is their median (one late frame does not
// hide how old the pictures usually are), the counters show the tail.
void MeasureFrameAges(benchmark::State& state, FrameAges& ages)
{
    double age = 0;
    for (int i = 0; i < kSettlingFrames; ++i) {
        if (!ages.Next(&age))
            return state.SkipWithError("no stamped frame arrived");
    }
    std::vector<double> seen;
    for (auto _ : state) {
        std::vector<double> frames;
        for (int i = 0; i < kFramesPerIteration; ++i) {
            if (!ages.Next(&age)) {
                state.SkipWithError("the frames stopped");
                return;
            }
            frames.push_back(age);
        }
        state.SetIterationTime(Percentile(frames, 0.5));
        seen.insert(seen.end(), frames.begin(), frames.end());
    }
    double sum = 0;
    for (double value : seen)
        sum += value;
    state.counters["frames"] = static_cast<double>(seen.size());
    state.counters["mean_ms"] = sum / seen.size() * 1e3;
    state.counters["p90_ms"] = Percentile(seen, 0.9) * 1e3;
    state.counters["max_ms"] = Percentile(seen, 1.0) * 1e3;
    state.counters["unreadable"] = ages.Unreadable();
}

// CPU per client while both send and show, as the iteration's time.
void MeasureCpu(benchmark::State& state, FrameAges& first, FrameAges& second, const char* what)
{
    double age = 0;
    for (int i = 0; i < kSettlingFrames; ++i) {
        if (!first.Next(&age) || !second.Next(&age))
            return state.SkipWithError("no pictures between the clients");
    }
    double total = 0;
    for (auto _ : state) {
        first.Clear();
        second.Clear();
        const auto threads = bench::CpuSecondsByThread();
        const double before = bench::CpuSeconds();
        RunEventsUntil(kCpuWindowMs, [] { return false; });
        const double per_client = (bench::CpuSeconds() - before) / 2;
        bench::PrintThreadCpu(what, threads, bench::CpuSecondsByThread(), kCpuWindowMs / 1e3);
        total += per_client;
        state.SetIterationTime(per_client);
        // Pictures went on both ways all along.
        if (!first.Next(&age) || !second.Next(&age)) {
            state.SkipWithError("the pictures stopped");
            return;
        }
    }
    state.counters["cpu_ms_per_s"] = total * 1e3 / state.iterations() / (kCpuWindowMs / 1e3);
}

void BM_EngineFrameLatency(benchmark::State& state)
{
    Client teacher(kTeacher, kStudent, true);
    Client student(kStudent, kTeacher, false);
    if (!teacher.Ready() || !student.Ready())
        return state.SkipWithError("the call was not joined");
    MeasureFrameAges(state, student.ages);
    if (const char* path = std::getenv("RTC_VIDEO_BENCH_SHOT"))
        student.SaveShot(path);
}

void BM_BareFrameLatency(benchmark::State& state)
{
    // As in the call: the teacher only sends, the student only shows.
    const int port = bench::FreeUdpPort();
    BareClient student(port, 0);
    BareClient teacher(0, port);
    if (!teacher.Ok() || !student.Ok())
        return state.SkipWithError("the bare pipelines did not start");
    MeasureFrameAges(state, student.ages);
}

void BM_EngineCpuPerClient(benchmark::State& state)
{
    Client teacher(kTeacher, kStudent, true);
    Client student(kStudent, kTeacher, true);
    if (!teacher.Ready() || !student.Ready())
        return state.SkipWithError("the call was not joined");
    MeasureCpu(state, teacher.ages, student.ages, "engines");
}

void BM_BareCpuPerClient(benchmark::State& state)
{
    const int a = bench::FreeUdpPort();
    const int b = bench::FreeUdpPort();
    BareClient teacher(a, b);
    BareClient student(b, a);
    if (!teacher.Ok() || !student.Ok())
        return state.SkipWithError("the bare pipelines did not start");
    MeasureCpu(state, teacher.ages, student.ages, "bare RTP");
}

void BM_BareWebRtcFrameLatency(benchmark::State& state)
{
    BareWebRtcClient teacher(true);
    BareWebRtcClient student(false);
    if (!bench::BareWebRtcPeer::Connect(teacher.peer, student.peer, kConnectTimeout))
        return state.SkipWithError("the bare webrtcbin pair did not connect");
    MeasureFrameAges(state, student.ages);
}

void BM_BareWebRtcCpuPerClient(benchmark::State& state)
{
    BareWebRtcClient teacher(true);
    BareWebRtcClient student(true);
    if (!bench::BareWebRtcPeer::Connect(teacher.peer, student.peer, kConnectTimeout))
        return state.SkipWithError("the bare webrtcbin pair did not connect");
    MeasureCpu(state, teacher.ages, student.ages, "bare webrtcbin");
}

constexpr int kLatencyIterations = 1;
constexpr int kCpuIterations = 2;

// The stamp survives a round through a picture, or the figures mean nothing.
bool StampReadsBack()
{
    const rtcsdk::VideoFormat format = Format();
    std::vector<uint8_t> picture(static_cast<size_t>(format.width) * format.height * 4, 0x80);
    const uint32_t stamp = 0xa5c3'0f71;
    bench::PaintStamp(picture.data(), format.width, format.height, format.width * 4, stamp);
    uint32_t read = 0;
    if (!bench::ReadStamp(picture.data(), format.width, format.height, format.width * 4, &read) ||
        read != stamp)
        return false;
    // One block's middle flipped: refused.
    std::vector<uint8_t> flipped = picture;
    for (int y = 20; y < 28; ++y)
        for (int x = 4; x < 12; ++x)
            flipped[(static_cast<size_t>(y) * format.width + x) * 4 + 1] ^= 0xff;
    return !bench::ReadStamp(flipped.data(), format.width, format.height, format.width * 4, &read);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "no display: Qt's offscreen platform draws the windows\n");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    bench::Initialize(&argc, argv);
    const rtcsdk::VideoFormat format = Format();
    if (!bench::RegisterStampedCamera(format.width, format.height, format.fps) || !StampReadsBack()) {
        std::fprintf(stderr, "the stamped camera is not usable\n");
        return 1;
    }
    rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
    rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
    rtcsdk::DeviceCatalog::Instance().SetTestEntries(
        rtcsdk::DeviceKind::kCamera,
        {{"stamped-camera", "Stamped camera", bench::kStampedCameraElement, "", true}});
    velqo::test::MosquittoBroker broker;
    if (!broker.Start() || !broker.ProvisionCall(kChannel, {{kTeacher, "ck-1001"}, {kStudent, "ck-1002"}})) {
        std::fprintf(stderr, "no broker: %s\n", broker.Error().c_str());
        return 1;
    }
    g_broker = &broker;
    bench::RunCallBenchmarks({{"FrameLatency", &BM_EngineFrameLatency, &BM_BareFrameLatency,
                               &BM_BareWebRtcFrameLatency, kLatencyIterations},
                              {"CpuPerClient", &BM_EngineCpuPerClient, &BM_BareCpuPerClient,
                               &BM_BareWebRtcCpuPerClient, kCpuIterations}},
                             "VP8");
    return 0;
}
