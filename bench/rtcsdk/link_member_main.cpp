// One member of the link benchmark, run in a home of the lab: either our
// engine in a call (test camera and microphone, media over a link) with the
// lesson's signalling beside it, drawing a stroke every 250 ms (when asked)
// and writing a chat line every two seconds into the lesson's channel, or one peer of a bare
// webrtcbin pair sending the same codecs, its offers, answers and
// candidates carried as lines on standard input and output. Four times a
// second it prints
//   "status frames=<n> frozen_ms=<n> expected=<n> arrived=<n> made_up=<n> target=<b/s> sent=<b/s>
//    paused=<0|1>"
// (the peer's pictures decoded, the time they stood still longer than
// kFrozenAfter, the peer's sound frames sent and those that came in time,
// and over our engine the frames its decoder made up for the rest, its own
// video's target, sent rate and pause), and
// for each stroke or chat line of the peer's "delay <stroke|chat> <ms>".
// Ends when its standard input closes.
#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/camera_capture.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/rtc_broker_address.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_event_handler.h"
#include "platform/rtcsdk/rtc_interfaces.h"
#include "platform/rtcsdk/rtp_header.h"
#include "platform/rtcsdk/video_rtp.h"
#include "platform/rtcsdk/webrtc_link.h"
#include "platform/sigsdk/i_call_back.h"
#include "platform/sigsdk/signal_instance.h"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace {

using namespace velqo;
using SteadyClock = std::chrono::steady_clock;

// A picture that stood this long is frozen (two frames at the lowest
// frame rate, four at the full one).
constexpr auto kFrozenAfter = std::chrono::milliseconds(270);
constexpr char kAppId[] = "0123456789abcdef0123456789abcdef";
// The whole length of a stroke message, its kind and time stamp included; Send pads up to it.
constexpr size_t kStrokeBytes = 300;

// Lines come from the Qt thread and from GStreamer's threads, so the lock keeps each one whole.
// The flush matters because standard output into a pipe is buffered in blocks: without it the
// reader would get signalling and status lines late and in bursts.
void Say(const std::string& line)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Wall-clock time, not the steady clock, because the stamp is compared in the other member's
// process. A delay is therefore only as exact as the two members' clocks agree.
int64_t NowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// How long the peer's picture stood still, from its count of frames
// sampled often.
class FreezeMeter {
public:
    // Called from the sampling timer on the Qt thread, which also reads the total for the status
    // line, so no lock is needed. A new picture is noticed at the next sample, up to one sampling
    // interval late.
    void Sample(uint64_t frames)
    {
        const auto now = SteadyClock::now();
        // Any change of the count starts a new picture. The default time point marks the very
        // first sample, which has to set changed_at_ even though the count may still be 0.
        if (frames != frames_ || changed_at_ == SteadyClock::time_point{}) {
            frames_ = frames;
            changed_at_ = now;
        } else if (frames_ > 0 && now - changed_at_ > kFrozenAfter) {
            // Adds only the part of the last interval that lies beyond the threshold. With a
            // picture from 0 ms and samples every 20 ms, the sample at 280 adds 280 - max(260,
            // 270) = 10 and the one at 300 adds 300 - max(280, 270) = 20: 30 ms in all, just what
            // exceeds 270.
            frozen_ += now - std::max(last_, changed_at_ + kFrozenAfter);
        }
        last_ = now;
    }
    long FrozenMs() const
    {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(frozen_).count());
    }

private:
    uint64_t frames_ = 0;
    SteadyClock::time_point changed_at_;
    SteadyClock::time_point last_;
    SteadyClock::duration frozen_{0};
};

// The lesson's channel through our signalling: strokes and chat lines,
// each stamped with the moment it was sent.
class LessonTraffic : public sigsdk::ICallBack {
public:
    // Starts a chain that the callbacks carry on: a successful login joins the channel, and the
    // join sets joined_, which lets Send through. The callback is set before Login so that the
    // answer finds it.
    LessonTraffic(const std::string& host, int port, const std::string& ca, unsigned uid, unsigned peer,
                  const std::string& channel)
        : peer_(std::to_string(peer)), channel_(channel)
    {
        sigsdk::SignalOptions options;
        options.host = host;
        options.port = port;
        options.tls_ca_file = ca;
        sdk_ = std::make_unique<sigsdk::SignalInstance>("bench", options);
        sdk_->SetCallback(this);
        const std::string account = std::to_string(uid);
        const std::string key = "sk-" + account;
        sdk_->Login("bench", 5, account.data(), account.size(), key.data(), key.size(), uid, "", 0,
                    std::chrono::seconds(20), 10);
    }
    ~LessonTraffic() override
    {
        // Detached before the shutdown, so that the shutdown's own events aren't reported to an
        // object being destroyed.
        sdk_->SetCallback(nullptr);
        sdk_->ShutDown();
    }
    // Drops the message, without queueing it, until the channel is joined. joined_ is never
    // cleared afterwards, so during a reconnection messages are still handed to the signalling.
    void Send(char kind)
    {
        if (!joined_)
            return;
        // The layout OnMessageChannelReceive relies on: one letter, a space, the microseconds, a
        // space. The last space ends the number for atoll. A stamp of 16 digits makes 19
        // characters, so a stroke gets 281 filling letters to reach 300.
        std::string message = std::string(1, kind) + " " + std::to_string(NowMicros()) + " ";
        if (kind == 'S')
            message.resize(kStrokeBytes, 'x');
        else
            message += "a chat line";
        const std::string id = kind == 'S' ? "stroke" : "chat";
        sdk_->MessageChannelSend(channel_.data(), channel_.size(), message.data(), message.size(), id.data(),
                                 id.size());
    }
    void OnLoginSuccess(uint32_t, int) override { sdk_->ChannelJoin(channel_.data(), channel_.size()); }
    void OnLoginFailed(int code) override { Say("signalling login failed " + std::to_string(code)); }
    void OnChannelJoined(const char*, size_t) override { joined_ = true; }
    // Why strokes stopped for a while, when they do: the trace shows these.
    void OnReconnecting(uint32_t attempt) override
    {
        Say("event signalling lost, try " + std::to_string(attempt));
    }
    void OnReconnected(int) override { Say("event signalling back"); }
    // A stroke or line the broker refused (its guard's bound): the trace
    // shows it, since it never arrives to be counted.
    void OnMessageSendError(const char* id, size_t id_size, int code) override
    {
        Say("event refused " + std::string(id, id_size) + " " + std::to_string(code));
    }
    void OnMessageChannelReceive(const char*, size_t, const char* account, size_t account_size, uint32_t,
                                 const char* message, size_t message_size) override
    {
        // Only the other member's messages count, not those of anyone else in the channel. The
        // shortest text with a stamp is three characters, as "S 1", so the offset of 2 below stays
        // inside the text.
        if (std::string(account, account_size) != peer_ || message_size < 3)
            return;
        // The copy ends in a null character, which atoll needs and the received bytes needn't
        // have.
        const std::string text(message, message_size);
        const long long sent = std::atoll(text.c_str() + 2);
        // A stamp of 1000000 read at 1042500 gives 42.5 ms. A receiver's clock that runs behind
        // the sender's can make this negative; it is printed as it is.
        const double delay_ms = static_cast<double>(NowMicros() - sent) / 1000.0;
        Say(std::string("delay ") + (text[0] == 'S' ? "stroke " : "chat ") + std::to_string(delay_ms));
    }

private:
    const std::string peer_;
    const std::string channel_;
    std::unique_ptr<sigsdk::SignalInstance> sdk_;
    std::atomic<bool> joined_{false};
};

// A bare webrtcbin peer: the engine's codec texts straight into webrtcbin
// (with the link's settings), what comes decoded and counted.
class BarePeer {
public:
    // Builds the whole sending side and starts it; the receiving side follows in OnPadAdded once
    // media come. True means that the pipeline didn't refuse to start, not that the peers are
    // connected: that takes the descriptions and candidates exchanged through Say and Receive.
    bool Start(bool offerer, const RtcIceServers& ice)
    {
        offerer_ = offerer;
        const rtcsdk::VideoFormat format = rtcsdk::FormatOfProfile(20, false);
        // Two chains, sound and picture, each end in "rtc.", which has the parser request a sink
        // pad of webrtcbin for each. Both peers send both, so one offer covers the media each way.
        const std::string text =
            "webrtcbin name=rtc " +
            rtcsdk::GstPipeline::DeviceElement(
                rtcsdk::DeviceCatalog::TestDevice(rtcsdk::DeviceKind::kMicrophone, "m", "m"), true, "mic") +
            " ! audio/x-raw,format=S16LE,channels=1,rate=48000 ! " + rtcsdk::audio_rtp::EncoderText() +
            " ! " + rtcsdk::audio_rtp::LinkCaps() + " ! rtc. " +
            rtcsdk::GstPipeline::DeviceElement(
                rtcsdk::DeviceCatalog::TestDevice(rtcsdk::DeviceKind::kCamera, "c", "c"), true, "cam") +
            " ! videoconvert ! videoscale ! videorate ! video/x-raw,format=I420,width=" +
            std::to_string(format.width) + ",height=" + std::to_string(format.height) +
            ",framerate=" + std::to_string(format.fps) + "/1 ! " + rtcsdk::video_rtp::EncoderText() + " ! " +
            rtcsdk::video_rtp::RtpCaps() + " ! rtc.";
        GError* error = nullptr;
        pipeline_ = gst_parse_launch(text.c_str(), &error);
        if (error) {
            Say(std::string("bare pipeline: ") + error->message);
            g_error_free(error);
            return false;
        }
        rtc_ = gst_bin_get_by_name(GST_BIN(pipeline_), "rtc");
        // The settings and the signal handlers go in before PLAYING, since webrtcbin can ask for
        // negotiation as soon as it runs and a handler connected later could miss it. Only the
        // offerer listens for that request; otherwise both sides would make an offer.
        rtcsdk::WebRtcLink::Configure(rtc_, rtcsdk::IceServers{ice.stun, ice.turn, ice.relay_only});
        if (offerer_)
            g_signal_connect(rtc_, "on-negotiation-needed", G_CALLBACK(&BarePeer::OnNegotiationNeeded), this);
        g_signal_connect(rtc_, "on-ice-candidate", G_CALLBACK(&BarePeer::OnIceCandidate), this);
        g_signal_connect(rtc_, "pad-added", G_CALLBACK(&BarePeer::OnPadAdded), this);
        return gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    ~BarePeer()
    {
        if (!pipeline_)
            return;
        // The pipeline goes to NULL before its references are dropped, which stops the streaming
        // threads whose probes hold a pointer to this object. rtc_ is a reference of its own,
        // taken by gst_bin_get_by_name.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(rtc_);
        gst_object_unref(pipeline_);
    }
    // Takes one message of the peer, without its "signal " prefix, on the Qt thread. Text that
    // isn't a JSON object yields an empty object, has neither key and is ignored.
    void Receive(const std::string& text)
    {
        const QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
        if (message.contains(QStringLiteral("sdp"))) {
            // Any type but "offer" is taken for an answer.
            const bool offer = message.value(QStringLiteral("type")).toString() == QLatin1String("offer");
            GstSDPMessage* sdp = nullptr;
            gst_sdp_message_new_from_text(
                message.value(QStringLiteral("sdp")).toString().toUtf8().constData(), &sdp);
            // The description takes over sdp, so freeing the description frees both. That may
            // follow the emit at once, because the signal passes webrtcbin a copy.
            GstWebRTCSessionDescription* description = gst_webrtc_session_description_new(
                offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
            g_signal_emit_by_name(rtc_, "set-remote-description", description, nullptr);
            gst_webrtc_session_description_free(description);
            // No promise is waited for in between: webrtcbin carries out its tasks in order, so
            // the answer is made after the offer has been applied. The answer itself comes later,
            // through OnAnswer.
            if (offer)
                g_signal_emit_by_name(rtc_, "create-answer", nullptr,
                                      gst_promise_new_with_change_func(&BarePeer::OnAnswer, this, nullptr));
        } else if (message.contains(QStringLiteral("candidate"))) {
            // mline is the index of the media section in the description that the candidate
            // belongs to, so it has to travel with the candidate.
            g_signal_emit_by_name(rtc_, "add-ice-candidate",
                                  static_cast<guint>(message.value(QStringLiteral("mline")).toInt()),
                                  message.value(QStringLiteral("candidate")).toString().toUtf8().constData());
        }
    }
    uint64_t Frames() const { return frames_; }
    uint64_t Expected() const { return expected_; }
    uint64_t Arrived() const { return arrived_; }

private:
    // webrtcbin makes the offer on its own thread and then calls OnOffer, which passes it to
    // Describe just as OnAnswer does an answer.
    static void OnNegotiationNeeded(GstElement* rtc, gpointer self)
    {
        g_signal_emit_by_name(rtc, "create-offer", nullptr,
                              gst_promise_new_with_change_func(&BarePeer::OnOffer, self, nullptr));
    }
    static void OnOffer(GstPromise* promise, gpointer self)
    {
        static_cast<BarePeer*>(self)->Describe(promise, "offer");
    }
    static void OnAnswer(GstPromise* promise, gpointer self)
    {
        static_cast<BarePeer*>(self)->Describe(promise, "answer");
    }
    void Describe(GstPromise* promise, const char* type)
    {
        // The description made here is adopted on this side and comes back as the text for the
        // peer. An empty text means there is nothing to send, and the peer then hears nothing.
        const std::string message = rtcsdk::WebRtcLink::AdoptDescription(rtc_, promise, type, type);
        if (!message.empty())
            Say("signal " + message);
    }
    // Candidates are sent one by one as they are found rather than gathered into the offer or
    // answer. The line goes to standard output, so no peer object is needed.
    static void OnIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer)
    {
        Say("signal " + rtcsdk::WebRtcLink::CandidateMessage(mline, candidate));
    }
    // Counts RTP packets from their sequence numbers: arrived_ grows by one for each, expected_
    // also by those skipped since the one before.
    static GstPadProbeReturn CountSound(GstPad*, GstPadProbeInfo* info, gpointer self)
    {
        auto* peer = static_cast<BarePeer*>(self);
        GstMapInfo map;
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // The fixed RTP header is 12 bytes; anything shorter has no full header to read and
            // isn't counted.
            if (map.size >= 12) {
                const int sequence = rtcsdk::rtp_header::Sequence(map.data);
                // The mask carries the 16-bit number over its wrap: after 65534, a 1 gives (1 -
                // 65534 - 1) & 0xFFFF = 2 missing, namely 65535 and 0. The first packet has
                // nothing before it and misses none.
                const int missing =
                    peer->last_sequence_ < 0 ? 0 : ((sequence - peer->last_sequence_ - 1) & 0xFFFF);
                peer->last_sequence_ = sequence;
                // A gap of more than a second of frames is taken for a jump in numbering, not a
                // loss, and counts as one packet. This also catches a repeated number, whose gap
                // comes out as 65535. With 20 ms frames the bound would be 50.
                peer->expected_ += missing > 1000 / rtcsdk::audio_rtp::kFrameMs ? 1 : missing + 1;
                ++peer->arrived_;
            }
            gst_buffer_unmap(buffer, &map);
        }
        return GST_PAD_PROBE_OK;
    }
    static GstPadProbeReturn CountFrame(GstPad*, GstPadProbeInfo*, gpointer self)
    {
        ++static_cast<BarePeer*>(self)->frames_;
        return GST_PAD_PROBE_OK;
    }
    // Called for each stream as it appears: reads from the caps whether it is sound or picture,
    // then builds, starts and links a matching receiving bin inside the running pipeline.
    static void OnPadAdded(GstElement* rtc, GstPad* pad, gpointer self)
    {
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
            return;
        // The pad may not have fixed caps yet; the query then tells what it can carry. Both calls
        // return a reference, dropped below once the kind is known. Without a "media" field the
        // stream counts as sound.
        GstCaps* caps = gst_pad_get_current_caps(pad);
        if (!caps)
            caps = gst_pad_query_caps(pad, nullptr);
        const gchar* media = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media");
        const bool video = media && std::string(media) == "video";
        gst_caps_unref(caps);
        // The sink belongs to both kinds. sync=false counts pictures when they are decoded, not
        // when they are due, and async=false spares the running pipeline a wait for this sink's
        // first buffer.
        const std::string text = (video ? rtcsdk::video_rtp::DepayloaderText()
                                        : rtcsdk::audio_rtp::DepayloaderText() + " ! audioconvert") +
                                 " ! fakesink name=out sync=false async=false";
        // TRUE turns the unlinked pad at the head of the chain into a pad of the bin, "sink",
        // which is looked up below.
        GstElement* bin = gst_parse_bin_from_description(text.c_str(), TRUE, nullptr);
        // gst_element_get_parent returns a reference, hence the unref; the bin itself belongs to
        // the pipeline once added.
        GstElement* pipeline = GST_ELEMENT(gst_element_get_parent(rtc));
        gst_bin_add(GST_BIN(pipeline), bin);
        gst_object_unref(pipeline);
        // Started before it is linked: a bin that isn't running yet would refuse the first
        // buffers.
        gst_element_sync_state_with_parent(bin);
        GstPad* sink = gst_element_get_static_pad(bin, "sink");
        gst_pad_link(pad, sink);
        gst_object_unref(sink);
        // Pictures are counted behind the decoder, at the sink, so that only decoded ones count.
        // Sound is counted on webrtcbin's own pad, ahead of the depayloader, while the packets
        // still have sequence numbers.
        if (video) {
            GstElement* out = gst_bin_get_by_name(GST_BIN(bin), "out");
            GstPad* in = gst_element_get_static_pad(out, "sink");
            gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_BUFFER, &BarePeer::CountFrame, self, nullptr);
            gst_object_unref(in);
            gst_object_unref(out);
        } else {
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &BarePeer::CountSound, self, nullptr);
        }
    }

    bool offerer_ = false;
    GstElement* pipeline_ = nullptr;
    GstElement* rtc_ = nullptr;
    // The counters are atomic because streaming threads raise them while the Qt timers read them.
    std::atomic<uint64_t> frames_{0};
    std::atomic<uint64_t> expected_{0};
    std::atomic<uint64_t> arrived_{0};
    // Touched only by the sound pad's probe. -1 stands for no packet yet, as 0 is a valid sequence
    // number.
    int last_sequence_ = -1;
};

class Events : public rtcsdk::IRtcEngineEventHandler {
public:
    void OnError(int err, const char* message) override
    {
        // A null message becomes an empty text, since a std::string can't take a null pointer.
        Say("error " + std::to_string(err) + " " + (message ? message : ""));
    }
    // Why the media stopped, when it does: the trace shows these.
    void OnUserJoined(unsigned uid, int) override { Say("event joined " + std::to_string(uid)); }
    void OnUserOffline(unsigned uid, int reason) override
    {
        Say("event offline " + std::to_string(uid) + " reason " + std::to_string(reason));
    }
    void OnConnectionInterrupted() override { Say("event interrupted"); }
    void OnConnectionLost() override { Say("event lost"); }
    void OnRejoinChannelSuccess(const char*, unsigned, int) override { Say("event rejoined"); }
};

}  // namespace

// Sets up one of the two kinds of member, then leaves the work to the Qt event loop: one timer
// samples the pictures, one prints the status, two send the lesson's traffic, and a notifier reads
// standard input. The handlers capture main's locals by reference, so these have to live until the
// loop has ended.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"bare", "a bare webrtcbin peer instead of our engine"},
                       {"offer", "bare: this peer offers"},
                       {"broker", "host:port over TLS", "address"},
                       {"ca", "the broker's CA file", "file"},
                       {"ice", "as MIROLAN_RTC_ICE", "servers"},
                       {"channel", "the call", "name"},
                       {"lesson", "the lesson's channel", "name"},
                       {"uid", "own uid", "uid"},
                       {"peer", "the other member", "uid"},
                       {"log", "the engine's log file", "file"},
                       {"draw", "draw a stroke every 250 ms"}});
    parser.process(application);
    RtcIceServers ice;
    // Both kinds of member need servers that parse, so this is checked before either is set up.
    if (!ParseRtcIceServers(parser.value("ice").toStdString(), &ice)) {
        std::fprintf(stderr, "ICE servers are needed\n");
        return 2;
    }
    rtcsdk::GstPipeline::InitLibrary();
    const unsigned uid = parser.value("uid").toUInt();
    const unsigned peer = parser.value("peer").toUInt();
    FreezeMeter freeze;
    QTimer sampler;
    QTimer status;
    QTimer strokes;
    QTimer chat;
    std::unique_ptr<BarePeer> bare;
    rtcsdk::RtcEngine* engine = nullptr;
    rtcsdk::RtcParameters* parameters = nullptr;
    std::unique_ptr<LessonTraffic> lesson;
    // The engine keeps a pointer to this handler, which therefore has to outlive it; the engine is
    // released explicitly at the end of main.
    Events events;
    QWidget window;
    if (parser.isSet("bare")) {
        bare = std::make_unique<BarePeer>();
        if (!bare->Start(parser.isSet("offer"), ice))
            return 1;
    } else {
        RtcBrokerAddress broker;
        if (!ParseRtcBrokerAddress(parser.value("broker").toStdString(), &broker)) {
            std::fprintf(stderr, "a broker host:port is needed\n");
            return 2;
        }
        // System devices are left out and the test ones offered before the engine is created, so a
        // home needs no camera or microphone.
        rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
        rtcsdk::RtcEngineContext context;
        context.event_handler = &events;
        context.app_id = kAppId;
        context.broker_host = broker.host;
        context.broker_port = broker.port;
        context.broker_tls_ca_file = parser.value("ca").toStdString();
        context.media_links = true;
        context.stun_server = ice.stun;
        context.turn_servers = ice.turn;
        engine = rtcsdk::CreateRtcEngine();
        if (engine->Initialize(context) != 0)
            return 1;
        void* result = nullptr;
        engine->QueryInterface(rtcsdk::kParameterEngineId, &result);
        parameters = static_cast<rtcsdk::RtcParameters*>(result);
        if (parser.isSet("log"))
            parameters->SetString("rtc.log_file", parser.value("log").toUtf8().constData());
        engine->EnableVideo();
        window.resize(320, 180);
        window.show();
        rtcsdk::VideoCanvas canvas;
        // winId gives the native window for the engine to draw into, and uid selects whose video
        // goes there. The window outlives the engine too.
        canvas.view = reinterpret_cast<void*>(window.winId());
        canvas.render_mode = rtcsdk::kRenderFit;
        canvas.uid = peer;
        engine->SetupRemoteVideo(canvas);
        const std::string key = "ck-" + std::to_string(uid);
        if (engine->JoinChannel(key.c_str(), parser.value("channel").toUtf8().constData(), nullptr, uid) != 0)
            return 1;
        lesson = std::make_unique<LessonTraffic>(broker.host, broker.port, parser.value("ca").toStdString(),
                                                 uid, peer, parser.value("lesson").toStdString());
        // The timers may fire before the channel is joined; Send then drops the message.
        QObject::connect(&strokes, &QTimer::timeout, [&] { lesson->Send('S'); });
        QObject::connect(&chat, &QTimer::timeout, [&] { lesson->Send('C'); });
        // The teacher draws; both write.
        if (parser.isSet("draw"))
            strokes.start(250);
        chat.start(2000);
    }
    // One sample every 20 ms is fine enough for FreezeMeter's 270 ms threshold.
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { freeze.Sample(bare ? bare->Frames() : engine->VideoFramesOf(peer)); });
    sampler.start(20);
    QObject::connect(&status, &QTimer::timeout, [&] {
        // The bare peer leaves made_up, target, sent and paused at 0, so both kinds of member
        // print the same fields.
        uint64_t expected = 0, arrived = 0, made_up = 0;
        int target = 0, sent = 0, paused = 0;
        if (bare) {
            expected = bare->Expected();
            arrived = bare->Arrived();
        } else {
            const rtcsdk::RtcEngine::AudioPlayed played = engine->AudioPlayedOf(peer);
            // In frames of the usual length: a narrow way's packets carry more.
            constexpr uint64_t kFrameSamples =
                rtcsdk::audio_rtp::kClockRate / 1000 * rtcsdk::audio_rtp::kFrameMs;
            // At a clock rate of 48000 and 20 ms frames, a frame is 960 samples, and 48000 samples
            // make 50 frames. The division drops an unfinished frame.
            expected = played.expected_samples / kFrameSamples;
            arrived = played.arrived_samples / kFrameSamples;
            made_up = played.made_up_samples / kFrameSamples;
            target = engine->VideoTargetBitrate();
            sent = engine->VideoSentBitrate();
            paused = engine->VideoPaused() ? 1 : 0;
        }
        Say("status frames=" + std::to_string(bare ? bare->Frames() : engine->VideoFramesOf(peer)) +
            " frozen_ms=" + std::to_string(freeze.FrozenMs()) + " expected=" + std::to_string(expected) +
            " arrived=" + std::to_string(arrived) + " made_up=" + std::to_string(made_up) + " target=" +
            std::to_string(target) + " sent=" + std::to_string(sent) + " paused=" + std::to_string(paused));
    });
    status.start(250);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[65536];
        // One read for each activation: the notifier fires again while input is left, so a longer
        // input arrives in parts. The end of input and a failed read both end the program.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (got <= 0) {
            application.quit();
            return;
        }
        pending.append(buffer, static_cast<size_t>(got));
        // pending keeps an unfinished line for the next read. The erase runs after the body, so
        // end still fits the text there. The prefix holds no line break, so a line that matches it
        // has end at 7 or more and the length can't go below zero. Other lines are dropped.
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            if (bare && pending.compare(0, 7, "signal ") == 0)
                bare->Receive(pending.substr(7, end - 7));
    });
    application.exec();
    // The loop has ended, so no timer can reach these objects any more. The lesson goes before the
    // engine, and the parameters, an interface obtained from the engine, are released before the
    // engine itself.
    lesson.reset();
    bare.reset();
    if (engine) {
        parameters->Release();
        engine->Release(true);
    }
    return 0;
}
