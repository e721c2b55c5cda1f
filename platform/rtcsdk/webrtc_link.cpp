#include "platform/rtcsdk/webrtc_link.h"

#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/feedback_pace.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/key_frame_requests.h"
#include "platform/rtcsdk/stream_time.h"
#include "platform/rtcsdk/video_rtp.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>

namespace velqo::rtcsdk {

namespace {

// webrtcbin's jitter buffers are the only ones on the way in: the
// receivers take its order and timing. The longer of the two kinds' waits.
// Nothing piles up behind them (they hand each packet on at once, and the
// receivers' sources drop what they cannot take), so late packets need not
// be dropped there.
constexpr int kLinkLatencyMs = std::max(audio_rtp::kJitterMs, video_rtp::kJitterMs);

// Without a transport webrtcbin asks each relay for two allocations, one
// over TCP and one over UDP, and keeps both alive for the link's life. The
// relay relays UDP and is reached over UDP: one allocation a link.
std::string OverUdp(const std::string& turn)
{
    if (turn.find("transport=") != std::string::npos)
        return turn;
    return turn + (turn.find('?') == std::string::npos ? "?transport=udp" : "&transport=udp");
}

// With one transport for both, the payload type tells the kinds apart.
std::string KindOfPacket(const uint8_t* data, size_t size)
{
    if (size < 12)
        return std::string();
    const int payload_type = data[1] & 0x7F;
    return payload_type == video_rtp::kPayloadType   ? "video"
           : payload_type == audio_rtp::kPayloadType ? "audio"
                                                     : std::string();
}

// The video's jitter buffer waits longer for a lost packet than the
// sound's: its request to send the packet again leaves with the next
// regular control packet when another request left early just before (one
// early packet between two regular ones), and the regular ones come a
// tenth to a third of a second apart. Given up sooner, the packet costs
// the pictures up to the next key frame, asked for over the same lossy
// way and many packets long; waited for, it costs the picture a stutter.
// Nothing is held while no packet is missing. webrtcbin makes one jitter
// buffer per stream before its kind is known: the first packet tells it.
GstPadProbeReturn OnFirstPacket(GstPad*, GstPadProbeInfo* info, gpointer jitter_buffer)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    uint8_t header[12];
    if (!buffer || gst_buffer_extract(buffer, 0, header, sizeof(header)) < sizeof(header))
        return GST_PAD_PROBE_OK;
    if (KindOfPacket(header, sizeof(header)) == "video")
        g_object_set(jitter_buffer, "latency", static_cast<guint>(video_rtp::kRepairWaitMs), nullptr);
    return GST_PAD_PROBE_REMOVE;
}

void WaitLongerForVideo(GstElement* jitter_buffer)
{
    GstPad* pad = gst_element_get_static_pad(jitter_buffer, "sink");
    if (!pad)
        return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &OnFirstPacket, jitter_buffer, nullptr);
    gst_object_unref(pad);
}

// webrtcbin holds each packet it sends until the pipeline clock reaches
// its time: ours come stamped as they leave our own live pipelines, so
// the wait only adds a clock wait per packet and a late tail.
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer self)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "clocksync") == 0)
        g_object_set(element, "sync", FALSE, nullptr);
    // A packet is asked for again once a later one shows it missing, never
    // on a guess of when it is due: the guess follows the pace of the
    // frames before, and a stream that comes back from a pause at fewer
    // frames a second would have each packet given up as lost, then
    // dropped as late, while the way is clean (the guess only learns from
    // packets in order, which it then never sees).
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "rtpjitterbuffer") == 0) {
        g_object_set(element, "rtx-next-seqnum", FALSE, nullptr);
        WaitLongerForVideo(element);
    }
    // The receivers' reports at least a fifth of a second apart to start
    // with (webrtcbin's own floor, five seconds, is too seldom to see a
    // queue building on a narrow way before the sound and the lesson's
    // strokes behind it suffer: the rate control reads them); later as the
    // peer's packets fare on the way and as busy the call is.
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "rtpsession") == 0)
        static_cast<WebRtcLink*>(self)->KeepSession(element);
}

uint32_t NewSourceId(uint32_t other)
{
    uint32_t id = 0;
    while (id == 0 || id == other)
        id = g_random_int();
    return id;
}

std::string SourceCaps(uint32_t id)
{
    return ",ssrc=(uint)" + std::to_string(id);
}

// The kind of what a pad of webrtcbin carries, from its transceiver.
bool CarriesVideo(GstPad* pad)
{
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (!transceiver)
        return false;
    GstWebRTCKind kind = GST_WEBRTC_KIND_UNKNOWN;
    g_object_get(transceiver, "kind", &kind, nullptr);
    gst_object_unref(transceiver);
    return kind == GST_WEBRTC_KIND_VIDEO;
}

uint32_t SourceOf(const uint8_t* data)
{
    return (uint32_t{data[8]} << 24) | (uint32_t{data[9]} << 16) | (uint32_t{data[10]} << 8) | data[11];
}

// A 16.16 fixed-point number of seconds, as receiver reports time the way.
double FixedSeconds(guint value)
{
    return static_cast<double>(value) / 65536.0;
}

// What a peer's receiver report, kept with its source's statistics, says
// of our stream (none when it reports on another).
bool ReadReport(const GstStructure* stats, uint32_t ours, int clock_rate, SendReport* report)
{
    guint about = 0;
    gboolean internal = FALSE, have_report = FALSE;
    gst_structure_get(stats, "internal", G_TYPE_BOOLEAN, &internal, "have-rb", G_TYPE_BOOLEAN, &have_report,
                      nullptr);
    if (internal || !have_report || !gst_structure_get_uint(stats, "rb-ssrc", &about) || about != ours)
        return false;
    guint fraction = 0, round_trip = 0, jitter = 0, last_sender_report = 0, since_sender_report = 0;
    gst_structure_get_uint(stats, "rb-fractionlost", &fraction);
    gst_structure_get_uint(stats, "rb-round-trip", &round_trip);
    gst_structure_get_uint(stats, "rb-jitter", &jitter);
    gst_structure_get_uint(stats, "rb-lsr", &last_sender_report);
    gst_structure_get_uint(stats, "rb-dlsr", &since_sender_report);
    report->fraction_lost = static_cast<double>(fraction) / 256.0;
    report->round_trip_s = ReportedRoundTrip(round_trip, last_sender_report);
    report->round_trip_mark = (uint64_t{last_sender_report} << 32) | since_sender_report;
    report->jitter_s = static_cast<double>(jitter) / clock_rate;
    report->reported = true;
    return true;
}

// A reference to an object kept under mutex (null when there is none).
template <typename Object>
Object* RefUnder(std::mutex& mutex, Object* const& kept)
{
    std::lock_guard<std::mutex> lock(mutex);
    return kept ? static_cast<Object*>(gst_object_ref(kept)) : nullptr;
}

template <typename Arrivals>
GstFlowReturn OnSample(GstAppSink* sink, gpointer data)
{
    auto& arrivals = *static_cast<Arrivals*>(data);
    const bool pulled =
        PullTimedSample(sink, [&arrivals, sink](const uint8_t* bytes, size_t size, uint64_t pts) {
            const std::string kind = KindOfPacket(bytes, size);
            if (kind.empty())
                return;
            (kind == "video" ? arrivals.video_source : arrivals.audio_source)
                .store(SourceOf(bytes), std::memory_order_relaxed);
            arrivals.handler(kind, bytes, size, stream_time::SteadyOf(GST_ELEMENT(sink), pts));
        });
    return pulled ? GST_FLOW_OK : GST_FLOW_EOS;
}

}  // namespace

double ReportedRoundTrip(uint32_t round_trip, uint32_t last_sender_report)
{
    const double seconds = last_sender_report != 0 ? FixedSeconds(round_trip) : 0;
    return seconds <= kLongestRoundTripS ? seconds : 0;
}

WebRtcLink::~WebRtcLink()
{
    Stop();
}

bool WebRtcLink::Start(bool offerer, const IceServers& servers, SignalHandler on_signal,
                       PacketHandler on_packet, StateHandler on_state, std::string* error)
{
    Stop();
    offerer_ = offerer;
    inputs_ready_ = false;
    offered_ = false;
    on_signal_ = std::move(on_signal);
    arrivals_.handler = std::move(on_packet);
    on_state_ = std::move(on_state);
    relays_named_ = !servers.turn.empty();
    relay_gathered_ = false;
    if (!pipeline_.Build("webrtcbin name=rtc", nullptr, error))
        return false;
    rtc_ = pipeline_.Element("rtc");
    Configure(rtc_, servers);
    g_signal_connect(rtc_, "deep-element-added", G_CALLBACK(&OnElementAdded), this);
    if (offerer_)
        g_signal_connect(rtc_, "on-negotiation-needed", G_CALLBACK(&WebRtcLink::OnNegotiationNeeded), this);
    g_signal_connect(rtc_, "on-ice-candidate", G_CALLBACK(&WebRtcLink::OnIceCandidate), this);
    g_signal_connect(rtc_, "pad-added", G_CALLBACK(&WebRtcLink::OnPadAdded), this);
    g_signal_connect(rtc_, "on-new-transceiver", G_CALLBACK(&WebRtcLink::OnNewTransceiver), this);
    g_signal_connect(rtc_, "notify::connection-state", G_CALLBACK(&WebRtcLink::OnConnectionState), this);
    g_signal_connect(rtc_, "notify::ice-gathering-state", G_CALLBACK(&WebRtcLink::OnGatheringState), this);
    if (!pipeline_.Play(error))
        return false;
    // Our description names the sources, so the peer's webrtcbin knows
    // which stream is which, and asks for what it lost of each.
    audio_source_id_ = NewSourceId(0);
    video_source_id_ = NewSourceId(audio_source_id_);
    if (!audio_input_.Attach(rtc_, "audio", audio_rtp::LinkCaps() + SourceCaps(audio_source_id_)) ||
        !video_input_.Attach(rtc_, "video", video_rtp::RtpCaps() + SourceCaps(video_source_id_))) {
        *error = "webrtcbin took no input";
        return false;
    }
    key_frame_requests::Watch(video_input_.Pad(), &on_key_frame_asked_);
    AskForLost(rtc_);
    inputs_ready_ = true;
    if (offerer_)
        OnNegotiationNeeded(rtc_, this);
    return true;
}

void WebRtcLink::Configure(GstElement* rtc, const IceServers& servers)
{
    g_object_set(rtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", kLinkLatencyMs,
                 nullptr);
    // The server-reflexive candidates come from the STUN server, so that a
    // refused or silent relay leaves the direct paths as they are.
    if (!servers.stun.empty())
        g_object_set(rtc, "stun-server", servers.stun.c_str(), nullptr);
    for (const std::string& turn : servers.turn) {
        gboolean added = FALSE;
        g_signal_emit_by_name(rtc, "add-turn-server", OverUdp(turn).c_str(), &added);
    }
    if (servers.relay_only)
        g_object_set(rtc, "ice-transport-policy", GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY, nullptr);
}

// A lost packet is asked for again (NACK) and sent again (RTX) where the
// round trip leaves time for it before the jitter buffer gives up: it costs
// only what was lost. The sound also rebuilds one from its redundancy.
void WebRtcLink::AskForLost(GstElement* rtc)
{
    GArray* transceivers = nullptr;
    g_signal_emit_by_name(rtc, "get-transceivers", &transceivers);
    if (!transceivers)
        return;
    for (guint i = 0; i < transceivers->len; ++i)
        OnNewTransceiver(rtc, g_array_index(transceivers, GstWebRTCRTPTransceiver*, i), nullptr);
    g_array_unref(transceivers);
}

void WebRtcLink::OnNewTransceiver(GstElement*, GstWebRTCRTPTransceiver* transceiver, void*)
{
    g_object_set(transceiver, "do-nack", TRUE, nullptr);
}

void WebRtcLink::Stop()
{
    std::lock_guard<std::mutex> lock(control_mutex_);
    if (rtc_)
        g_signal_handlers_disconnect_by_data(rtc_, this);
    audio_input_.Detach();
    video_input_.Detach();
    pipeline_.Stop();
    {
        std::lock_guard<std::mutex> output_lock(output_mutex_);
        gst_clear_object(&video_output_);
        gst_clear_object(&session_);
        feedback_ = FeedbackPace();
    }
    arrivals_.video_source = 0;
    arrivals_.audio_source = 0;
    rtc_ = nullptr;
    connected_ = false;
}

void WebRtcLink::Emit(const std::string& message)
{
    if (on_signal_)
        on_signal_(message);
}

void WebRtcLink::OnNegotiationNeeded(GstElement* rtc, void* self)
{
    auto* link = static_cast<WebRtcLink*>(self);
    if (!link->inputs_ready_ || link->offered_.exchange(true))
        return;
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* made, gpointer link) { OnOfferMade(made, link); }, self, nullptr);
    g_signal_emit_by_name(rtc, "create-offer", nullptr, promise);
}

void WebRtcLink::OnOfferMade(GstPromise* promise, void* self)
{
    static_cast<WebRtcLink*>(self)->SendDescription(promise, "offer", "offer");
}

void WebRtcLink::OnAnswerMade(GstPromise* promise, void* self)
{
    static_cast<WebRtcLink*>(self)->SendDescription(promise, "answer", "answer");
}

// Takes our description from the promise, makes it ours and sends it.
void WebRtcLink::SendDescription(GstPromise* promise, const char* field, const char* type)
{
    const std::string message = rtc_ ? AdoptDescription(rtc_, promise, field, type) : std::string();
    if (!rtc_)
        gst_promise_unref(promise);
    if (!message.empty())
        Emit(message);
}

std::string WebRtcLink::AdoptDescription(GstElement* rtc, GstPromise* promise, const char* field,
                                         const char* type)
{
    GstWebRTCSessionDescription* description = nullptr;
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED)
        gst_structure_get(gst_promise_get_reply(promise), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                          &description, nullptr);
    gst_promise_unref(promise);
    if (!description)
        return std::string();
    g_signal_emit_by_name(rtc, "set-local-description", description, nullptr);
    gchar* sdp = gst_sdp_message_as_text(description->sdp);
    const QJsonObject message{{QStringLiteral("type"), QString::fromLatin1(type)},
                              {QStringLiteral("sdp"), QString::fromUtf8(sdp)}};
    g_free(sdp);
    gst_webrtc_session_description_free(description);
    return QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString();
}

std::string WebRtcLink::CandidateMessage(unsigned mline, const char* candidate)
{
    const QJsonObject message{{QStringLiteral("candidate"), QString::fromUtf8(candidate)},
                              {QStringLiteral("mline"), static_cast<int>(mline)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString();
}

void WebRtcLink::OnIceCandidate(GstElement*, unsigned mline, char* candidate, void* self)
{
    if (std::strstr(candidate, " typ relay"))
        static_cast<WebRtcLink*>(self)->relay_gathered_ = true;
    static_cast<WebRtcLink*>(self)->Emit(CandidateMessage(mline, candidate));
}

bool WebRtcLink::Receive(const std::string& text)
{
    std::lock_guard<std::mutex> lock(control_mutex_);
    const QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    if (!rtc_ || message.isEmpty())
        return false;
    if (message.contains(QStringLiteral("sdp")))
        return SetRemote(message.value(QStringLiteral("type")).toString().toStdString(),
                         message.value(QStringLiteral("sdp")).toString().toStdString());
    const QString candidate = message.value(QStringLiteral("candidate")).toString();
    const int mline = message.value(QStringLiteral("mline")).toInt(-1);
    if (mline < 0 || mline > 1 || !candidate.startsWith(QStringLiteral("candidate:")))
        return false;
    g_signal_emit_by_name(rtc_, "add-ice-candidate", static_cast<guint>(mline),
                          candidate.toUtf8().constData());
    return true;
}

bool WebRtcLink::SetRemote(const std::string& type, const std::string& sdp)
{
    // The offerer takes answers, the other offers.
    const bool offer = type == "offer";
    if (offer == offerer_ || (!offer && type != "answer"))
        return false;
    GstSDPMessage* message = nullptr;
    if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK)
        return false;
    GstWebRTCSessionDescription* description = gst_webrtc_session_description_new(
        offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
    g_signal_emit_by_name(rtc_, "set-remote-description", description, nullptr);
    gst_webrtc_session_description_free(description);
    if (offer) {
        // webrtcbin runs its operations in order: the answer follows the offer.
        GstPromise* promise = gst_promise_new_with_change_func(
            [](GstPromise* made, gpointer link) { OnAnswerMade(made, link); }, this, nullptr);
        g_signal_emit_by_name(rtc_, "create-answer", nullptr, promise);
    }
    return true;
}

void WebRtcLink::OnPadAdded(GstElement* rtc, GstPad* pad, void* self)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto* link = static_cast<WebRtcLink*>(self);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    g_object_set(sink, "sync", FALSE, "async", FALSE, "max-buffers", 200, "drop", TRUE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &OnSample<Arrivals>;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &link->arrivals_, nullptr);
    GstElement* bin = GST_ELEMENT(gst_element_get_parent(rtc));
    gst_bin_add(GST_BIN(bin), sink);
    gst_object_unref(bin);
    gst_element_sync_state_with_parent(sink);
    GstPad* sink_pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sink_pad);
    gst_object_unref(sink_pad);
    if (CarriesVideo(pad)) {
        std::lock_guard<std::mutex> lock(link->output_mutex_);
        gst_object_replace(reinterpret_cast<GstObject**>(&link->video_output_), GST_OBJECT(pad));
    }
}

void WebRtcLink::KeepSession(GstElement* session)
{
    std::lock_guard<std::mutex> lock(output_mutex_);
    gst_object_replace(reinterpret_cast<GstObject**>(&session_), GST_OBJECT(session));
    UsePace(feedback_.Current());
}

void WebRtcLink::FollowLoss(uint64_t came, uint64_t lost, double round_trip_s)
{
    std::lock_guard<std::mutex> lock(output_mutex_);
    UsePace(feedback_.Follow(came, lost, round_trip_s, FeedbackPace::Clock::now()));
}

void WebRtcLink::SetCalm(bool calm)
{
    std::lock_guard<std::mutex> lock(output_mutex_);
    UsePace(feedback_.SetCalm(calm));
}

bool WebRtcLink::Troubled()
{
    std::lock_guard<std::mutex> lock(output_mutex_);
    return feedback_.Troubled();
}

void WebRtcLink::UsePace(const std::optional<FeedbackPace::Pace>& pace)
{
    if (pace && session_)
        g_object_set(session_, "rtcp-fraction", pace->share, "rtcp-min-interval",
                     static_cast<guint64>(pace->min_interval_ns), nullptr);
}

void WebRtcLink::NoteQueue()
{
    std::lock_guard<std::mutex> lock(output_mutex_);
    feedback_.NoteQueue(FeedbackPace::Clock::now());
}

void WebRtcLink::RequestKeyFrame()
{
    GstPad* pad = RefUnder(output_mutex_, video_output_);
    if (!pad)
        return;
    gst_pad_send_event(pad, key_frame_requests::New());
    gst_object_unref(pad);
}

void WebRtcLink::OnConnectionState(GstElement* rtc, void*, void* self)
{
    auto* link = static_cast<WebRtcLink*>(self);
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(rtc, "connection-state", &state, nullptr);
    // Checks that go unanswered for a while on a full or lossy way make the
    // state "disconnected" until they are answered again: the media goes
    // on meanwhile (stopping it would only make a poor way a dead one).
    const bool connected = state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED ||
                           (state == GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED && link->connected_);
    if (link->connected_.exchange(connected) != connected && link->on_state_)
        link->on_state_(connected);
}

void WebRtcLink::OnGatheringState(GstElement* rtc, void*, void* self)
{
    auto* link = static_cast<WebRtcLink*>(self);
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    g_object_get(rtc, "ice-gathering-state", &state, nullptr);
    if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE && link->relays_named_ && !link->relay_gathered_ &&
        link->on_relay_missing_)
        link->on_relay_missing_();
}

void WebRtcLink::Send(const std::string& kind, const uint8_t* data, size_t size)
{
    LinkInput* input = kind == "audio" ? &audio_input_ : kind == "video" ? &video_input_ : nullptr;
    if (!input || !connected_ || size < 12)
        return;
    input->Push(data, size);
}

SendReport WebRtcLink::ReportOf(const std::string& kind) const
{
    std::lock_guard<std::mutex> lock(reports_mutex_);
    return kind == "audio" ? audio_report_ : video_report_;
}

// The RTP session keeps each peer source's latest receiver report: read
// there, not through webrtcbin's statistics, which build the session's
// and the transports' whole account once per pad on its own thread.
void WebRtcLink::RefreshReports()
{
    GstElement* session = RefUnder(output_mutex_, session_);
    if (!session)
        return;
    GstStructure* totals = nullptr;
    g_object_get(session, "stats", &totals, nullptr);
    gst_object_unref(session);
    if (!totals)
        return;
    const GValue* sources = gst_structure_get_value(totals, "source-stats");
    if (sources && G_VALUE_HOLDS_BOXED(sources) && g_value_get_boxed(sources))
        ReadSources(static_cast<const GValueArray*>(g_value_get_boxed(sources)));
    gst_structure_free(totals);
}

void WebRtcLink::ReadSources(const GValueArray* sources)
{
    SendReport audio, video;
    uint64_t came = 0, lost = 0;
    const uint32_t peer_audio = arrivals_.audio_source.load(std::memory_order_relaxed);
    const uint32_t peer_video = arrivals_.video_source.load(std::memory_order_relaxed);
    for (guint i = 0; i < sources->n_values; ++i) {
        const GstStructure* stats = gst_value_get_structure(&sources->values[i]);
        // A peer's source holds its last report on one of ours, and its
        // own stream as it came, before anything was sent again
        // (retransmissions come as streams of their own).
        if (!ReadReport(stats, video_source_id_, video_rtp::kClockRate, &video))
            ReadReport(stats, audio_source_id_, audio_rtp::kClockRate, &audio);
        guint source = 0;
        gst_structure_get_uint(stats, "ssrc", &source);
        if (source == 0 || (source != peer_audio && source != peer_video))
            continue;
        guint64 received = 0;
        gint missing = 0;
        gst_structure_get_uint64(stats, "packets-received", &received);
        gst_structure_get_int(stats, "packets-lost", &missing);
        came += received;
        lost += static_cast<uint64_t>(std::max(0, missing));
    }
    FollowLoss(came, lost, std::max(audio.round_trip_s, video.round_trip_s));
    std::lock_guard<std::mutex> lock(reports_mutex_);
    audio_report_ = audio;
    video_report_ = video;
}

}  // namespace velqo::rtcsdk
