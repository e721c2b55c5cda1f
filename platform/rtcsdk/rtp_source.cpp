/*
 * Feeds RTP packets into a GStreamer pipeline by one of two routes, picked by timed_: untimed
 * packets pass through input_ to the element "jitter", timed ones are stamped and pushed into the
 * appsrc "rtp". Text writes the launch text for the route and Attach looks up the element that
 * text must contain, so timed_ has to stay the same from Text to Detach. Packets pushed on the
 * timed route while nothing is attached are refused.
 */
#include "platform/rtcsdk/rtp_source.h"

#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/stream_time.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

namespace velqo::rtcsdk {

RtpSource::~RtpSource()
{
    Detach();
}

std::string RtpSource::Text(const Decoding& decoding, size_t max_bytes) const
{
    if (!timed_)
        return decoding.decoder;
    // Widened before multiplying, as 3000 ms is already 3000000000 ns, more than a 32-bit int
    // holds.
    const long long wait_ns = static_cast<long long>(decoding.jitter_ms) * 1000000LL;
    return "appsrc name=rtp is-live=true format=time max-bytes=" + std::to_string(max_bytes) +
           " leaky-type=downstream do-timestamp=false min-latency=" + std::to_string(wait_ns) + " ! " +
           decoding.depayloader;
}

bool RtpSource::Attach(GstPipeline& pipeline, const Decoding& decoding)
{
    Detach();
    if (!timed_) {
        if (!input_.AttachToSink(pipeline.Element("jitter"), "rtp", decoding.caps))
            return false;
        pad_ = input_.Pad();
        return true;
    }
    GstElement* element = pipeline.Element("rtp");
    if (!element)
        return false;
    GstCaps* caps = gst_caps_from_string(decoding.caps.c_str());
    gst_app_src_set_caps(GST_APP_SRC(element), caps);
    // The appsrc holds its own reference to the caps by now, so ours is released.
    gst_caps_unref(caps);
    pad_ = gst_element_get_static_pad(element, "src");
    source_ = GST_APP_SRC(element);
    return true;
}

void RtpSource::Detach()
{
    // Only the appsrc route owns a reference to its pad, and a set source_ is what tells the
    // routes apart, so this test comes before both pointers are cleared.
    if (source_ && pad_)
        gst_object_unref(pad_);
    source_ = nullptr;
    pad_ = nullptr;
    input_.Detach();
}

bool RtpSource::Push(const uint8_t* data, size_t size)
{
    if (size == 0)
        return false;
    if (!timed_) {
        input_.Push(data, size);
        return true;
    }
    if (!source_)
        return false;
    gst_app_src_push_buffer(source_, gst_buffer_new_memdup(data, size));
    return true;
}

bool RtpSource::PushTimed(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point timed_at)
{
    if (!timed_)
        return Push(data, size);
    if (!source_ || size == 0)
        return false;
    GstBuffer* buffer = gst_buffer_new_memdup(data, size);
    GST_BUFFER_PTS(buffer) = GST_BUFFER_DTS(buffer) = stream_time::RunningOf(GST_ELEMENT(source_), timed_at);
    // The push takes over the buffer, so it is neither released nor touched afterwards.
    gst_app_src_push_buffer(source_, buffer);
    return true;
}

void RtpSource::MarkGap(std::chrono::steady_clock::time_point until, std::chrono::nanoseconds length)
{
    if (!timed_ || !source_ || length.count() <= 0)
        return;
    const uint64_t end = stream_time::RunningOf(GST_ELEMENT(source_), until);
    const auto duration = static_cast<uint64_t>(length.count());
    // A gap that would begin before running time 0 is dropped, since the unsigned subtraction
    // below would wrap: an end at 20 ms with a length of 60 ms sends nothing.
    if (!GST_CLOCK_TIME_IS_VALID(end) || end < duration)
        return;
    // appsrc queues it with the packets, so it reaches the decoder in order.
    gst_element_send_event(GST_ELEMENT(source_), gst_event_new_gap(end - duration, duration));
}

}  // namespace velqo::rtcsdk
