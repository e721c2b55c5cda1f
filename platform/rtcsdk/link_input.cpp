/*
 * Feeds RTP packets straight into a running GStreamer pipeline through a source pad that belongs
 * to no element. Attach and AttachToSink differ only in how they find the peer pad; Link then
 * joins the two pads and sends the events that must come ahead of the first buffer. Push and
 * PushStamped wrap each packet in a buffer and run the elements behind the pad on the caller's
 * thread. One mutex covers the pads, the caps and the renumbering state, so Detach waits for a
 * push under way.
 */
#include "platform/rtcsdk/link_input.h"

#include "platform/rtcsdk/stream_time.h"

#include <gst/gst.h>

#include <algorithm>

namespace velqo::rtcsdk {

LinkInput::~LinkInput()
{
    Detach();
}

// Takes no lock: Link and the pushes hold mutex_ and may bring a query back on the same thread,
// which a std::mutex does not let in twice.
int LinkInput::OnQuery(GstPad* pad, void* parent, void* query)
{
    auto* self = static_cast<LinkInput*>(gst_pad_get_element_private(pad));
    auto* question = static_cast<GstQuery*>(query);
    if (GST_QUERY_TYPE(question) == GST_QUERY_CAPS && self && self->caps_) {
        GstCaps* filter = nullptr;
        gst_query_parse_caps(question, &filter);
        // Either way answer is a reference of our own, so the one unref below fits both cases.
        GstCaps* answer = filter ? gst_caps_intersect(filter, self->caps_) : gst_caps_ref(self->caps_);
        gst_query_set_caps_result(question, answer);
        gst_caps_unref(answer);
        return TRUE;
    }
    if (GST_QUERY_TYPE(question) == GST_QUERY_LATENCY) {
        // Live, with no delay of its own and no upper limit.
        gst_query_set_latency(question, TRUE, 0, GST_CLOCK_TIME_NONE);
        return TRUE;
    }
    return gst_pad_query_default(pad, static_cast<GstObject*>(parent), question);
}

bool LinkInput::Attach(GstElement* rtc, const std::string& name, const std::string& caps)
{
    return Link(rtc, rtc ? gst_element_request_pad_simple(rtc, "sink_%u") : nullptr, name, caps);
}

bool LinkInput::AttachToSink(GstElement* element, const std::string& name, const std::string& caps)
{
    return Link(element, element ? gst_element_get_static_pad(element, "sink") : nullptr, name, caps);
}

// Takes the reference to peer.
bool LinkInput::Link(GstElement* element, GstPad* peer, const std::string& name, const std::string& caps)
{
    // Before the lock, since Detach takes the same mutex.
    Detach();
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept before the first return, so that the next Detach gives the reference back even when
    // linking fails.
    peer_ = peer;
    if (!element)
        return false;
    caps_ = gst_caps_from_string(caps.c_str());
    restamp_ = Restamp{};
    // Fields the caps lack keep their defaults; with no ssrc, Stamp leaves packets alone.
    if (caps_ && gst_caps_get_size(caps_) > 0) {
        const GstStructure* structure = gst_caps_get_structure(caps_, 0);
        gst_structure_get_uint(structure, "ssrc", &restamp_.source);
        gst_structure_get_int(structure, "clock-rate", &restamp_.clock_rate);
    }
    pad_ = gst_pad_new(name.c_str(), GST_PAD_SRC);
    rtc_ = GST_ELEMENT(gst_object_ref(element));
    if (!caps_ || !pad_ || !peer_)
        return false;
    gst_pad_set_element_private(pad_, this);
    gst_pad_set_query_function(pad_, reinterpret_cast<GstPadQueryFunction>(&LinkInput::OnQuery));
    gst_pad_set_active(pad_, TRUE);
    if (gst_pad_link(pad_, peer_) != GST_PAD_LINK_OK)
        return false;
    // GStreamer wants this order: stream start, caps, segment, then buffers. The plain time
    // segment starts at 0, so a buffer's stamp is its running time.
    gst_pad_push_event(pad_, gst_event_new_stream_start(name.c_str()));
    gst_pad_push_event(pad_, gst_event_new_caps(caps_));
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    gst_pad_push_event(pad_, gst_event_new_segment(&segment));
    return true;
}

void LinkInput::Push(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pad_ || !rtc_)
        return;
    // A copy, because Stamp writes into the header; the buffer takes it over and frees it.
    auto* bytes = static_cast<uint8_t*>(g_memdup2(data, size));
    Stamp(bytes, size);
    GstBuffer* buffer = gst_buffer_new_wrapped(bytes, size);
    GST_BUFFER_PTS(buffer) = stream_time::RunningOf(rtc_, stream_time::Clock::now());
    gst_pad_push(pad_, buffer);
}

void LinkInput::Stamp(uint8_t* packet, size_t size)
{
    Restamp& stamp = restamp_;
    // 12 bytes is the fixed RTP header, the part read and written here.
    if (stamp.source == 0 || size < 12)
        return;
    const uint32_t from = GST_READ_UINT32_BE(packet + 8);
    const uint16_t sequence = GST_READ_UINT16_BE(packet + 2);
    const uint32_t time = GST_READ_UINT32_BE(packet + 4);
    const auto now = std::chrono::steady_clock::now();
    if (!stamp.started || from != stamp.from) {
        if (stamp.started) {
            // On from the last packet, as far on in time as the wait since.
            const auto waited =
                std::chrono::duration_cast<std::chrono::microseconds>(now - stamp.last_at).count();
            const auto ticks =
                static_cast<uint32_t>(std::max<int64_t>(1, waited * stamp.clock_rate / 1000000));
            // Wraps at 16 bits: after 65535, a new source starting at 10 gets shift 65526 and goes
            // out as 0.
            stamp.sequence_shift = static_cast<uint16_t>(stamp.last_sequence + 1 - sequence);
            // With last_time 1000, a 20 ms wait at 48000 Hz (960 ticks) and a new time of 500, the
            // shift is 1460 and the packet goes out at 1960.
            stamp.time_shift = stamp.last_time + ticks - time;
        }
        stamp.started = true;
        stamp.from = from;
    }
    stamp.last_sequence = static_cast<uint16_t>(sequence + stamp.sequence_shift);
    stamp.last_time = time + stamp.time_shift;
    stamp.last_at = now;
    GST_WRITE_UINT16_BE(packet + 2, stamp.last_sequence);
    GST_WRITE_UINT32_BE(packet + 4, stamp.last_time);
    GST_WRITE_UINT32_BE(packet + 8, stamp.source);
}

void LinkInput::PushStamped(const uint8_t* data, size_t size, uint64_t pts, uint64_t duration)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pad_)
        return;
    // The header goes out as it came; restamp_ is neither used nor moved on.
    GstBuffer* buffer = gst_buffer_new_memdup(data, size);
    GST_BUFFER_PTS(buffer) = pts;
    GST_BUFFER_DURATION(buffer) = duration;
    gst_pad_push(pad_, buffer);
}

void LinkInput::EndStream()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // After this the pad refuses further buffers until a new Attach.
    if (pad_)
        gst_pad_push_event(pad_, gst_event_new_eos());
}

// A request pad of webrtcbin stays with it until the pipeline goes.
void LinkInput::Detach()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (pad_) {
        // Turned off before it is unlinked, so nothing more flows through the pad while it is
        // taken apart.
        gst_pad_set_active(pad_, FALSE);
        if (peer_)
            gst_pad_unlink(pad_, peer_);
        gst_object_unref(pad_);
    }
    if (peer_)
        gst_object_unref(peer_);
    if (rtc_)
        gst_object_unref(rtc_);
    if (caps_)
        gst_caps_unref(caps_);
    pad_ = peer_ = nullptr;
    rtc_ = nullptr;
    caps_ = nullptr;
    restamp_ = Restamp{};
}

}  // namespace velqo::rtcsdk
