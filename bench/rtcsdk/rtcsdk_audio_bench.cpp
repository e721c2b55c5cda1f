// The call's audio against bare GStreamer, on loopback.
//
// Latency: the teacher's test microphone (a 440 Hz tone) is muted at its
// gain stage until the student hears silence, then unmuted; the time until
// the student's side reports the teacher's level is the mouth-to-ear latency
// of the burst (capture buffer, Opus, RTP over UDP, jitter buffer, decoder,
// level). Ours reads it from the engine's volume indication (every 10 ms), as
// the client does; the baseline reads the receiver's level element directly.
// Both use the same encoder, payloader, jitter buffer and decoder settings.
//
// CPU: two clients that each send their tone to the other and play the
// other's, for a second; the process's CPU time per client. Ours includes
// the engines' broker traffic (the broker is a process of its own and is not
// counted); the baseline is two senders and two receivers.
#include "bench/rtcsdk/bare_webrtc_pair.h"
#include "bench/rtcsdk/call_bench_support.h"
#include "bench/support/ratio_reporter.h"
#include "platform/rtcsdk/audio_pipelines.h"
#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/opus_hold.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_event_handler.h"
#include "platform/rtcsdk/rtc_interfaces.h"
#include "tests/support/mosquitto_broker.h"

#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
namespace rtcsdk = velqo::rtcsdk;

constexpr char kChannel[] = "bench-audio";
constexpr char kAppId[] = "0123456789abcdef0123456789abcdef";
constexpr unsigned kTeacher = 1001;
constexpr unsigned kStudent = 1002;
// Heard: well above silence, well below the tone (about 128).
constexpr unsigned kHeardLevel = 40;
constexpr int kLatencyInterval = 10;
constexpr int kCpuInterval = 200;
constexpr auto kCpuWindow = std::chrono::seconds(1);
constexpr auto kConnectTimeout = std::chrono::seconds(10);

velqo::test::MosquittoBroker* g_broker = nullptr;

// Waits for a speaker's level to cross kHeardLevel, or to stay below it.
class LevelWatch {
public:
    void Report(unsigned level)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        level_ = level;
        at_ = Clock::now();
        if (level >= kHeardLevel && !heard_) {
            heard_ = true;
            heard_at_ = at_;
        }
        changed_.notify_all();
    }
    void Arm()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        heard_ = false;
    }
    // The time the level was first heard after Arm.
    bool WaitHeard(Clock::time_point* at)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::seconds(5), [this] { return heard_; }))
            return false;
        *at = heard_at_;
        return true;
    }
    // Quiet: no report above the threshold for a while.
    bool WaitQuiet()
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> lock(mutex_);
            if (level_ < kHeardLevel && Clock::now() - quiet_since_ > std::chrono::milliseconds(150))
                return true;
            if (level_ >= kHeardLevel)
                quiet_since_ = Clock::now();
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned level_ = 0;
    bool heard_ = false;
    Clock::time_point at_;
    Clock::time_point heard_at_;
    Clock::time_point quiet_since_ = Clock::now();
};

// --- ours: two engines in a call ---

class Listener : public rtcsdk::IRtcEngineEventHandler {
public:
    explicit Listener(unsigned speaker) : speaker_(speaker) {}
    void OnJoinChannelSuccess(const char*, unsigned, int) override { joined_ = true; }
    void OnAudioVolumeIndication(const rtcsdk::AudioVolumeInfo* speakers, unsigned count, int) override
    {
        unsigned level = 0;
        for (unsigned i = 0; i < count; ++i)
            if (speakers[i].uid == speaker_)
                level = speakers[i].volume;
        watch.Report(level);
    }
    std::atomic<bool> joined_{false};
    LevelWatch watch;

private:
    unsigned speaker_;
};

struct Client {
    explicit Client(unsigned uid, unsigned listens_to, int interval) : listener(listens_to)
    {
        engine = rtcsdk::CreateRtcEngine();
        rtcsdk::RtcEngineContext context;
        context.event_handler = &listener;
        context.app_id = kAppId;
        context.broker_port = g_broker->Port();
        bench::UseLinksWhenAsked(context);
        engine->Initialize(context);
        void* result = nullptr;
        engine->QueryInterface(rtcsdk::kParameterEngineId, &result);
        auto* parameters = static_cast<rtcsdk::RtcParameters*>(result);
        parameters->SetObject("che.audio.volume_indication",
                              ("{\"interval\":" + std::to_string(interval) + ",\"smooth\":3}").c_str());
        parameters->Release();
        engine->QueryInterface(rtcsdk::kAudioDeviceManagerId, &result);
        audio = static_cast<rtcsdk::AudioDeviceManager*>(result);
        const std::string key = "ck-" + std::to_string(uid);
        engine->JoinChannel(key.c_str(), kChannel, nullptr, uid);
    }
    ~Client()
    {
        audio->Release();
        engine->Release(true);
    }
    bool WaitJoined()
    {
        for (int i = 0; i < 500 && !listener.joined_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return listener.joined_;
    }

    Listener listener;
    rtcsdk::RtcEngine* engine = nullptr;
    rtcsdk::AudioDeviceManager* audio = nullptr;
};

// --- the baselines: bare pipelines with the same settings ---

// The level of the receiver's element named "heard" goes to watch.
void ReportHeard(GstMessage* message, LevelWatch& watch)
{
    const GstStructure* s = gst_message_get_structure(message);
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT || !s || !gst_structure_has_name(s, "level") ||
        std::strcmp(GST_MESSAGE_SRC_NAME(message), "heard") != 0)
        return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    auto* peaks = static_cast<GValueArray*>(g_value_get_boxed(gst_structure_get_value(s, "peak")));
    const double peak = g_value_get_double(g_value_array_get_nth(peaks, 0));
    G_GNUC_END_IGNORE_DEPRECATIONS
    watch.Report(rtcsdk::VolumeOfPeak(peak));
}

// A receiver's decoder tells the pipeline the hold it has, as the
// engine's do.
void AnnounceHold(GstBin* bin)
{
    if (GstElement* decoder = gst_bin_get_by_name(bin, "decoder")) {
        rtcsdk::AnnounceOpusHold(decoder);
        gst_object_unref(decoder);
    }
}

class BarePipeline {
public:
    explicit BarePipeline(const std::string& text)
    {
        GError* error = nullptr;
        pipeline_ = gst_parse_launch(text.c_str(), &error);
        if (error)
            g_error_free(error);
        if (!pipeline_)
            return;
        GstBus* bus = gst_element_get_bus(pipeline_);
        gst_bus_set_sync_handler(bus, &BarePipeline::OnMessage, this, nullptr);
        gst_object_unref(bus);
        AnnounceHold(GST_BIN(pipeline_));
        gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    }
    ~BarePipeline()
    {
        if (!pipeline_)
            return;
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    bool Ok() const { return pipeline_ != nullptr; }
    GstElement* Element(const char* name) { return gst_bin_get_by_name(GST_BIN(pipeline_), name); }
    LevelWatch watch;

private:
    static GstBusSyncReply OnMessage(GstBus*, GstMessage* message, gpointer self)
    {
        ReportHeard(message, static_cast<BarePipeline*>(self)->watch);
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    GstElement* pipeline_ = nullptr;
};

// Silences or sounds the tone at the gain stage of a pipeline.
void MuteGain(GstElement* gain, bool mute)
{
    if (!gain)
        return;
    g_object_set(gain, "mute", mute ? TRUE : FALSE, nullptr);
    gst_object_unref(gain);
}

std::string Ns(int ms)
{
    return std::to_string(static_cast<long long>(ms) * 1000000LL);
}

// The engine's test microphone to RTP, with a level beside it as the
// engine's capture has.
std::string SpeakingText(int interval)
{
    rtcsdk::DeviceEntry microphone;
    microphone.element = "audiotestsrc";
    return rtcsdk::GstPipeline::DeviceElement(microphone, true, "tone") +
           " ! audioconvert ! "
           "audioresample ! audio/x-raw,format=S16LE,channels=1,rate=48000 ! volume name=gain ! "
           "level post-messages=true interval=" +
           Ns(interval) + " ! " + rtcsdk::audio_rtp::EncoderText();
}

// Decoded audio to its level (named "heard") and a clocked sink.
std::string HearingText(int interval)
{
    return "audioconvert ! audioresample ! level name=heard post-messages=true interval=" + Ns(interval) +
           " ! volume ! fakesink sync=true";
}

// One bare client over plain RTP: its tone to port `to`, the other's from
// port `from`.
struct BareClient {
    BareClient(int from, int to, int interval)
        : sender(SpeakingText(interval) + " ! udpsink host=127.0.0.1 port=" + std::to_string(to) +
                 " sync=false async=false"),
          receiver("udpsrc address=127.0.0.1 port=" + std::to_string(from) + " caps=\"" +
                   rtcsdk::audio_rtp::RtpCaps() + "\" ! " + rtcsdk::audio_rtp::DecoderText() + " ! " +
                   HearingText(interval))
    {
    }
    void Mute(bool mute) { MuteGain(sender.Element("gain"), mute); }
    BarePipeline sender;
    BarePipeline receiver;
};

// One bare client over webrtcbin: the same tone and hearing, webrtcbin set
// as the engine's links set it, its jitter buffer the only one.
struct BareWebRtcClient {
    explicit BareWebRtcClient(int interval)
        : peer(
              bench::BareWebRtcMedia{rtcsdk::audio_rtp::LinkCaps(), SpeakingText(interval),
                                     rtcsdk::audio_rtp::DepayloaderText() + " ! " + HearingText(interval),
                                     bench::AskedIceServers()},
              [this](GstMessage* message) { ReportHeard(message, watch); },
              [](GstElement* bin) { AnnounceHold(GST_BIN(bin)); })
    {
    }
    void Mute(bool mute) { MuteGain(peer.Element("gain"), mute); }
    LevelWatch watch;
    bench::BareWebRtcPeer peer;
};

// --- measuring ---

template <typename Mute>
void MeasureBursts(benchmark::State& state, LevelWatch& ear, Mute mute)
{
    for (auto _ : state) {
        mute(true);
        if (!ear.WaitQuiet()) {
            state.SkipWithError("the tone does not go quiet");
            return;
        }
        ear.Arm();
        const Clock::time_point spoken = Clock::now();
        mute(false);
        Clock::time_point heard;
        if (!ear.WaitHeard(&heard)) {
            state.SkipWithError("the tone never arrived");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(heard - spoken).count());
    }
}

// CPU per client while both talk, as the iteration's time.
void MeasureCpu(benchmark::State& state, LevelWatch& ear, const char* what)
{
    for (auto _ : state) {
        Clock::time_point heard;
        ear.Arm();
        if (!ear.WaitHeard(&heard)) {
            state.SkipWithError("no sound between the clients");
            return;
        }
        const auto threads = bench::CpuSecondsByThread();
        const double before = bench::CpuSeconds();
        std::this_thread::sleep_for(kCpuWindow);
        state.SetIterationTime((bench::CpuSeconds() - before) / 2);
        bench::PrintThreadCpu(what, threads, bench::CpuSecondsByThread(),
                              std::chrono::duration<double>(kCpuWindow).count());
    }
}

void BM_EngineToneBurst(benchmark::State& state)
{
    Client teacher(kTeacher, kStudent, kLatencyInterval);
    Client student(kStudent, kTeacher, kLatencyInterval);
    if (!teacher.WaitJoined() || !student.WaitJoined())
        return state.SkipWithError("the call was not joined");
    MeasureBursts(state, student.listener.watch,
                  [&](bool mute) { teacher.audio->SetRecordingDeviceMute(mute); });
}

void BM_BareToneBurst(benchmark::State& state)
{
    const int a = bench::FreeUdpPort();
    const int b = bench::FreeUdpPort();
    BareClient teacher(a, b, kLatencyInterval);
    BareClient student(b, a, kLatencyInterval);
    if (!teacher.sender.Ok() || !student.receiver.Ok())
        return state.SkipWithError("the bare pipelines did not build");
    MeasureBursts(state, student.receiver.watch, [&](bool mute) { teacher.Mute(mute); });
}

void BM_BareWebRtcToneBurst(benchmark::State& state)
{
    BareWebRtcClient teacher(kLatencyInterval);
    BareWebRtcClient student(kLatencyInterval);
    if (!bench::BareWebRtcPeer::Connect(teacher.peer, student.peer, kConnectTimeout))
        return state.SkipWithError("the bare webrtcbin pair did not connect");
    MeasureBursts(state, student.watch, [&](bool mute) { teacher.Mute(mute); });
}

void BM_EngineCpuPerClient(benchmark::State& state)
{
    Client teacher(kTeacher, kStudent, kCpuInterval);
    Client student(kStudent, kTeacher, kCpuInterval);
    if (!teacher.WaitJoined() || !student.WaitJoined())
        return state.SkipWithError("the call was not joined");
    MeasureCpu(state, student.listener.watch, "engines");
}

void BM_BareCpuPerClient(benchmark::State& state)
{
    const int a = bench::FreeUdpPort();
    const int b = bench::FreeUdpPort();
    BareClient teacher(a, b, kCpuInterval);
    BareClient student(b, a, kCpuInterval);
    if (!teacher.sender.Ok() || !student.receiver.Ok())
        return state.SkipWithError("the bare pipelines did not build");
    MeasureCpu(state, student.receiver.watch, "bare RTP");
}

void BM_BareWebRtcCpuPerClient(benchmark::State& state)
{
    BareWebRtcClient teacher(kCpuInterval);
    BareWebRtcClient student(kCpuInterval);
    if (!bench::BareWebRtcPeer::Connect(teacher.peer, student.peer, kConnectTimeout))
        return state.SkipWithError("the bare webrtcbin pair did not connect");
    MeasureCpu(state, student.watch, "bare webrtcbin");
}

constexpr int kBurstIterations = 8;
constexpr int kCpuIterations = 2;

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    bench::Initialize(&argc, argv);
    rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
    rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
    velqo::test::MosquittoBroker broker;
    if (!broker.Start() || !broker.ProvisionCall(kChannel, {{kTeacher, "ck-1001"}, {kStudent, "ck-1002"}})) {
        std::fprintf(stderr, "no broker: %s\n", broker.Error().c_str());
        return 1;
    }
    g_broker = &broker;
    bench::RunCallBenchmarks(
        {{"ToneBurst", &BM_EngineToneBurst, &BM_BareToneBurst, &BM_BareWebRtcToneBurst, kBurstIterations},
         {"CpuPerClient", &BM_EngineCpuPerClient, &BM_BareCpuPerClient, &BM_BareWebRtcCpuPerClient,
          kCpuIterations}},
        "Opus");
    return 0;
}
