/*
 * Joins two webrtcbin pipelines in one process, with direct calls between the peers in place of a
 * signalling server. Each constructor builds a pipeline from launch text and keeps its webrtcbin;
 * Connect then pairs the peers, hooks up the signals and starts both pipelines. From there
 * webrtcbin's callbacks do the work: the offer, the answer and the ICE candidates are each put
 * straight into the other peer's webrtcbin. Received media is given a receiving bin as its pad
 * appears. The links between the peers are read and changed under one lock, so either peer may be
 * destroyed first.
 */
#include "bench/rtcsdk/bare_webrtc_pair.h"

#include "platform/rtcsdk/webrtc_link.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <cstdio>
#include <thread>

namespace bench {

namespace {

// Guards the peers' links to each other: a peer's threads hand things to
// the other, which may be going.
std::mutex g_pairing;

}  // namespace

BareWebRtcPeer::BareWebRtcPeer(const BareWebRtcMedia& media, MessageHandler on_message,
                               ReceiverHandler on_receiver)
    : media_(media), on_message_(std::move(on_message)), on_receiver_(std::move(on_receiver))
{
    const std::string rtc = "webrtcbin name=rtc";
    // With sends "A" and caps "B" the text is "A ! B ! webrtcbin name=rtc"; with empty sends it is
    // webrtcbin alone.
    const std::string text = media.sends.empty() ? rtc : media.sends + " ! " + media.caps + " ! " + rtc;
    GError* error = nullptr;
    // The parser can report an error and still return a pipeline, so an error is printed here and
    // only a null result ends the set-up.
    pipeline_ = gst_parse_launch(text.c_str(), &error);
    if (error) {
        std::fprintf(stderr, "bare webrtcbin peer: %s\n", error->message);
        g_error_free(error);
    }
    // One element alone comes back bare.
    if (pipeline_ && !GST_IS_PIPELINE(pipeline_)) {
        GstElement* element = pipeline_;
        // The bus handler and the lookup by name need a bin around the element. The bin takes over
        // the element's floating reference, so releasing pipeline_ releases both.
        pipeline_ = gst_pipeline_new(nullptr);
        gst_bin_add(GST_BIN(pipeline_), element);
    }
    if (!pipeline_)
        return;
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, &BareWebRtcPeer::OnBusMessage, this, nullptr);
    gst_object_unref(bus);
    rtc_ = Element("rtc");
    if (rtc_)
        velqo::rtcsdk::WebRtcLink::Configure(
            rtc_, velqo::rtcsdk::IceServers{media.ice.stun, media.ice.turn, media.ice.relay_only});
    // A peer that sends nothing has no pad linked into webrtcbin to create a transceiver, so a
    // receive-only one is added with the caps it accepts.
    if (rtc_ && media.sends.empty()) {
        GstCaps* caps = gst_caps_from_string(media.caps.c_str());
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        g_signal_emit_by_name(rtc_, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                              &transceiver);
        gst_caps_unref(caps);
        if (transceiver)
            gst_object_unref(transceiver);
    }
}

BareWebRtcPeer::~BareWebRtcPeer()
{
    {
        // Waits for any hand-over in progress, then clears both directions, so the other peer's
        // callbacks find null and skip this one. The lock is let go before the pipeline stops:
        // stopping waits for threads that may themselves be waiting for the lock.
        std::lock_guard<std::mutex> lock(g_pairing);
        if (peer_)
            peer_->peer_ = nullptr;
        peer_ = nullptr;
    }
    if (rtc_) {
        g_signal_handlers_disconnect_by_data(rtc_, this);
        gst_object_unref(rtc_);
    }
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
}

// The caller owns the returned reference and must unref it; null means no pipeline or no element
// of that name.
GstElement* BareWebRtcPeer::Element(const char* name) const
{
    return pipeline_ ? gst_bin_get_by_name(GST_BIN(pipeline_), name) : nullptr;
}

// Blocks the calling thread, checking every 10 ms, until both ends report connected. After a
// failed start or a timeout it returns false but leaves the peers paired and their handlers
// connected.
bool BareWebRtcPeer::Connect(BareWebRtcPeer& offerer, BareWebRtcPeer& answerer,
                             std::chrono::milliseconds timeout)
{
    if (!offerer.Ok() || !answerer.Ok())
        return false;
    {
        std::lock_guard<std::mutex> lock(g_pairing);
        offerer.peer_ = &answerer;
        answerer.peer_ = &offerer;
    }
    for (BareWebRtcPeer* peer : {&offerer, &answerer}) {
        g_signal_connect(peer->rtc_, "on-ice-candidate", G_CALLBACK(&BareWebRtcPeer::OnIceCandidate), peer);
        g_signal_connect(peer->rtc_, "pad-added", G_CALLBACK(&BareWebRtcPeer::OnPadAdded), peer);
    }
    // Only the offerer listens for this, so the two ends can't both make an offer.
    g_signal_connect(offerer.rtc_, "on-negotiation-needed", G_CALLBACK(&BareWebRtcPeer::OnNegotiationNeeded),
                     &offerer);
    // The answerer is started first, so it is already on its way up when the offer reaches it.
    for (BareWebRtcPeer* peer : {&answerer, &offerer}) {
        if (gst_element_set_state(peer->pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!offerer.Connected() || !answerer.Connected()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool BareWebRtcPeer::Connected() const
{
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(rtc_, "connection-state", &state, nullptr);
    return state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED;
}

// Runs on whichever thread posted the message. Dropping keeps messages from piling up on a bus
// that no loop reads, and a handler that drops a message must unref it itself. on_message_
// therefore has to take its own reference to keep one.
GstBusSyncReply BareWebRtcPeer::OnBusMessage(GstBus*, GstMessage* message, gpointer self)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        std::fprintf(stderr, "bare webrtcbin peer: %s\n", error ? error->message : "error");
        g_clear_error(&error);
    }
    auto* peer = static_cast<BareWebRtcPeer*>(self);
    if (peer->on_message_)
        peer->on_message_(message);
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void BareWebRtcPeer::OnNegotiationNeeded(GstElement* rtc, gpointer self)
{
    auto* peer = static_cast<BareWebRtcPeer*>(self);
    // exchange returns the earlier value: false the first time, which goes on to make the offer,
    // and true on later signals, which return.
    if (peer->offered_.exchange(true))
        return;
    GstPromise* promise = gst_promise_new_with_change_func(&BareWebRtcPeer::OnOfferMade, self, nullptr);
    g_signal_emit_by_name(rtc, "create-offer", nullptr, promise);
}

void BareWebRtcPeer::OnOfferMade(GstPromise* promise, gpointer self)
{
    static_cast<BareWebRtcPeer*>(self)->HandOver(promise, "offer");
}

void BareWebRtcPeer::OnAnswerMade(GstPromise* promise, gpointer self)
{
    static_cast<BareWebRtcPeer*>(self)->HandOver(promise, "answer");
}

// Serves both halves of the exchange. For an offer, this peer sets it as local, the other sets it
// as remote and is asked for an answer with itself as the callback's data. OnAnswerMade then runs
// this on the answerer, whose peer_ is the offerer, and the type check ends the chain there.
void BareWebRtcPeer::HandOver(GstPromise* promise, const char* field)
{
    GstWebRTCSessionDescription* description = nullptr;
    // The promise has already been settled when its change function runs, so this reads the result
    // without blocking.
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED)
        gst_structure_get(gst_promise_get_reply(promise), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                          &description, nullptr);
    gst_promise_unref(promise);
    if (!description)
        return;
    g_signal_emit_by_name(rtc_, "set-local-description", description, nullptr);
    // Held across the signals so that the other peer can't be destroyed between the check and its
    // use.
    std::lock_guard<std::mutex> lock(g_pairing);
    if (peer_) {
        g_signal_emit_by_name(peer_->rtc_, "set-remote-description", description, nullptr);
        if (description->type == GST_WEBRTC_SDP_TYPE_OFFER) {
            GstPromise* answer =
                gst_promise_new_with_change_func(&BareWebRtcPeer::OnAnswerMade, peer_, nullptr);
            g_signal_emit_by_name(peer_->rtc_, "create-answer", nullptr, answer);
        }
    }
    gst_webrtc_session_description_free(description);
}

// A candidate found after the other peer has gone is dropped.
void BareWebRtcPeer::OnIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer self)
{
    std::lock_guard<std::mutex> lock(g_pairing);
    if (BareWebRtcPeer* peer = static_cast<BareWebRtcPeer*>(self)->peer_)
        g_signal_emit_by_name(peer->rtc_, "add-ice-candidate", mline, candidate);
}

void BareWebRtcPeer::OnPadAdded(GstElement*, GstPad* pad, gpointer self)
{
    // webrtcbin has sink pads too, for media being sent; only source pads carry received media.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto* peer = static_cast<BareWebRtcPeer*>(self);
    GError* error = nullptr;
    // TRUE exposes the description's unlinked pads on the bin, which is where the pad "sink"
    // fetched below comes from.
    GstElement* bin = gst_parse_bin_from_description(peer->media_.receives.c_str(), TRUE, &error);
    if (error) {
        std::fprintf(stderr, "bare webrtcbin receiver: %s\n", error->message);
        g_error_free(error);
    }
    if (!bin)
        return;
    gst_bin_add(GST_BIN(peer->pipeline_), bin);
    // Called before the bin is started and linked, so the handler can set up its elements before
    // any media reaches them.
    if (peer->on_receiver_)
        peer->on_receiver_(bin);
    // A bin added to a running pipeline doesn't follow its state by itself. It is brought up
    // before linking, so that data doesn't arrive at a stopped element.
    gst_element_sync_state_with_parent(bin);
    GstPad* sink = gst_element_get_static_pad(bin, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

}  // namespace bench
