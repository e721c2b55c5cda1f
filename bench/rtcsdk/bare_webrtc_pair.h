// A bare webrtcbin pair, as a GStreamer application sets one up: the
// baseline for the engines' media over links. Each peer is one pipeline: a
// webrtcbin with the engine's link settings (WebRtcLink::Configure), what
// it sends linked straight into it and what it receives built on its
// source pad; the two exchange their offer, answer and candidates by
// direct calls.
#pragma once

#include "platform/rtcsdk/rtc_broker_address.h"

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

namespace bench {

struct BareWebRtcMedia {
    std::string caps;          // the RTP caps of the one stream each way
    std::string sends;         // launch text ending in the payloader; empty: receives only
    std::string receives;      // bin text from the depayloader on, built when the stream comes
    velqo::RtcIceServers ice;  // as the engines' links get them
};

class BareWebRtcPeer {
public:
    // Bus messages from the thread that posts them (levels and the like).
    using MessageHandler = std::function<void(GstMessage* message)>;
    // The receiving bin once built and playing, on GStreamer's thread.
    using ReceiverHandler = std::function<void(GstElement* bin)>;

    BareWebRtcPeer(const BareWebRtcMedia& media, MessageHandler on_message, ReceiverHandler on_receiver);
    ~BareWebRtcPeer();
    BareWebRtcPeer(const BareWebRtcPeer&) = delete;
    BareWebRtcPeer& operator=(const BareWebRtcPeer&) = delete;

    bool Ok() const { return rtc_ != nullptr; }
    GstElement* Element(const char* name) const;

    // Connects the two: offerer offers, answerer answers; true once both
    // say connected within the timeout.
    static bool Connect(BareWebRtcPeer& offerer, BareWebRtcPeer& answerer, std::chrono::milliseconds timeout);

private:
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    static void OnNegotiationNeeded(GstElement* rtc, gpointer self);
    static void OnOfferMade(GstPromise* promise, gpointer self);
    static void OnAnswerMade(GstPromise* promise, gpointer self);
    static void OnIceCandidate(GstElement* rtc, guint mline, gchar* candidate, gpointer self);
    static void OnPadAdded(GstElement* rtc, GstPad* pad, gpointer self);

    // Ours from the promise as the local description, and the peer's remote.
    void HandOver(GstPromise* promise, const char* field);
    bool Connected() const;

    BareWebRtcMedia media_;
    MessageHandler on_message_;
    ReceiverHandler on_receiver_;
    GstElement* pipeline_ = nullptr;
    GstElement* rtc_ = nullptr;
    BareWebRtcPeer* peer_ = nullptr;
    std::atomic<bool> offered_{false};
};

}  // namespace bench
