#pragma once

#include "platform/rtcsdk/feedback_pace.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/link_input.h"
#include "platform/rtcsdk/rate/rate_inputs.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _GValueArray GValueArray;
typedef struct _GstPad GstPad;
typedef struct _GstPromise GstPromise;
typedef struct _GstWebRTCRTPTransceiver GstWebRTCRTPTransceiver;

namespace velqo::rtcsdk {

// Where ICE looks for paths: a STUN server ("stun://host:port"), TURN
// relays ("turn://user:password@host:port", the credentials escaped), and
// whether only relayed paths may be used.
struct IceServers {
    std::string stun;
    std::vector<std::string> turn;
    bool relay_only = false;
};

// The round trip a receiver report tells (RTP's 16.16 fixed-point seconds),
// 0 where its receiver had no sender report of ours yet (its last-report
// stamp 0): worked out of that, the "round trip" is the time of day (25
// minutes once), and it paused the video of a member just back. Nor where
// it is longer than any way takes: 25 minutes came once with a stamp, as
// a call climbed back after a narrowed minute, and paused its video.
constexpr double kLongestRoundTripS = 10.0;
double ReportedRoundTrip(uint32_t round_trip, uint32_t last_sender_report);

// The media between this member and one other: an audio (Opus) and a video
// (VP8) stream each way over one ICE transport (STUN, TURN), encrypted with
// DTLS-SRTP, through GStreamer's webrtcbin. It carries RTP that our own
// pipelines make and play: what Send gets goes to the peer, what the peer
// sends reaches the packet handler. Offers, answers and candidates are
// JSON texts the owner carries to the peer (and the peer's to Receive).
// Media only ever goes to a path ICE checked with the peer's credentials.
class WebRtcLink {
public:
    using SignalHandler = std::function<void(const std::string& message)>;
    // kind is "audio" or "video"; timed_at: the moment webrtcbin's jitter
    // buffer gave the packet, its network jitter evened out (packets come in
    // order, one jitter buffer is enough); on GStreamer's streaming thread.
    using PacketHandler = std::function<void(const std::string& kind, const uint8_t* data, size_t size,
                                             std::chrono::steady_clock::time_point timed_at)>;
    using StateHandler = std::function<void(bool connected)>;

    // What a link sets on its webrtcbin (before it runs): one transport for
    // both kinds, its jitter buffers' wait, the ICE servers. A bare
    // webrtcbin can be held to the same. (Start also turns off webrtcbin's
    // clock waits on the way out, for packets stamped in other pipelines.)
    static void Configure(GstElement* rtc, const IceServers& servers);

    // The answer or offer a promise of webrtcbin's holds in field, made its
    // local description, as the message the peer takes (empty when none
    // came); takes the promise. And a candidate of ours as that message.
    static std::string AdoptDescription(GstElement* rtc, GstPromise* promise, const char* field,
                                        const char* type);
    static std::string CandidateMessage(unsigned mline, const char* candidate);

    WebRtcLink() = default;
    ~WebRtcLink();
    WebRtcLink(const WebRtcLink&) = delete;
    WebRtcLink& operator=(const WebRtcLink&) = delete;

    // Called once gathering ends without a relayed address although relays
    // were named (they refused the credentials or did not answer); set
    // before Start, called on GStreamer's threads.
    void OnRelayMissing(std::function<void()> handler) { on_relay_missing_ = std::move(handler); }
    // Called when the peer asks for a key frame of our video (its decoder
    // lost part of the picture); set before Start, called on GStreamer's
    // threads.
    void OnKeyFrameAsked(std::function<void()> handler) { on_key_frame_asked_ = std::move(handler); }
    // The offerer makes the offer as soon as it runs; the other waits for it.
    bool Start(bool offerer, const IceServers& servers, SignalHandler on_signal, PacketHandler on_packet,
               StateHandler on_state, std::string* error);
    // A message of the peer's; false for one that is not understood.
    bool Receive(const std::string& message);
    // One RTP packet of ours; dropped until the link is connected.
    void Send(const std::string& kind, const uint8_t* data, size_t size);
    // Asks the peer for a key frame of its video (our decoder lost part of
    // the picture): webrtcbin sends it in its next control packet.
    void RequestKeyFrame();
    void Stop();

    bool Connected() const { return connected_; }
    // The peer's latest reports on what we send of kind.
    SendReport ReportOf(const std::string& kind) const;
    // Reads the peer's latest reports from the link's RTP session.
    void RefreshReports();
    // What comes in queues on the way (as the receiver watches it).
    void NoteQueue();
    // Whether the call is calm: a clean way's reports then come seldom.
    void SetCalm(bool calm);
    // The way showed loss or a queue at the last look.
    bool Troubled();
    // webrtcbin's RTP session, as it is made (its control packets' share
    // follows the loss the statistics show).
    void KeepSession(GstElement* session);

private:
    static void OnNegotiationNeeded(GstElement* rtc, void* self);
    static void OnIceCandidate(GstElement* rtc, unsigned mline, char* candidate, void* self);
    static void OnPadAdded(GstElement* rtc, GstPad* pad, void* self);
    static void OnConnectionState(GstElement* rtc, void* spec, void* self);
    static void OnGatheringState(GstElement* rtc, void* spec, void* self);
    static void OnOfferMade(GstPromise* promise, void* self);
    static void OnAnswerMade(GstPromise* promise, void* self);
    static void OnNewTransceiver(GstElement* rtc, GstWebRTCRTPTransceiver* transceiver, void* self);
    static void AskForLost(GstElement* rtc);

    // The totals of the peer's packets that came and that the way lost
    // (before any was sent again), and the latest round trip, from the
    // statistics.
    void FollowLoss(uint64_t came, uint64_t lost, double round_trip_s);
    // Under output_mutex_: a new pace of the control packets, on the session.
    void UsePace(const std::optional<FeedbackPace::Pace>& pace);
    // The reports and the peer's counts from the session's sources.
    void ReadSources(const GValueArray* sources);
    void SendDescription(GstPromise* promise, const char* field, const char* type);
    bool SetRemote(const std::string& type, const std::string& sdp);
    void Emit(const std::string& message);

    GstPipeline pipeline_;
    GstElement* rtc_ = nullptr;
    LinkInput audio_input_;
    LinkInput video_input_;
    bool offerer_ = false;
    // One offer, made once both inputs are there: webrtcbin asks for one as
    // soon as the first pad comes, which would leave video out.
    std::atomic<bool> inputs_ready_{false};
    std::atomic<bool> offered_{false};
    SignalHandler on_signal_;
    // What the appsinks of the peer's streams hand on, and the sources
    // (SSRCs) its packets name.
    struct Arrivals {
        PacketHandler handler;
        std::atomic<uint32_t> video_source{0};
        std::atomic<uint32_t> audio_source{0};
    };
    Arrivals arrivals_;
    StateHandler on_state_;
    std::function<void()> on_relay_missing_;
    std::function<void()> on_key_frame_asked_;  // outlives the pipeline
    bool relays_named_ = false;
    std::atomic<bool> relay_gathered_{false};
    std::atomic<bool> connected_{false};
    // The sources (SSRCs) our description names for what we send.
    std::atomic<uint32_t> video_source_id_{0};
    std::atomic<uint32_t> audio_source_id_{0};
    // webrtcbin's pad of the peer's video (taken by streaming threads,
    // which Stop waits for: not under control_mutex_).
    std::mutex output_mutex_;
    GstPad* video_output_ = nullptr;
    GstElement* session_ = nullptr;  // under output_mutex_, as the pad
    FeedbackPace feedback_;          // under output_mutex_
    // Receive and Stop: rtc_ stays while they use it.
    mutable std::mutex control_mutex_;
    mutable std::mutex reports_mutex_;
    SendReport audio_report_;
    SendReport video_report_;
};

}  // namespace velqo::rtcsdk
