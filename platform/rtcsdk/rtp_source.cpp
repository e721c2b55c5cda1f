#include "platform/rtcsdk/rtp_source.h"

#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/stream_time.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

namespace velqo::rtcsdk {

std::string RtpSource::Text(const Decoding& decoding, size_t max_bytes) const
{
    const std::string source =
        "appsrc name=rtp is-live=true format=time max-bytes=" + std::to_string(max_bytes) +
        " leaky-type=downstream ";
    if (!timed_)
        return source + "do-timestamp=true ! " + decoding.decoder;
    const long long wait_ns = static_cast<long long>(decoding.jitter_ms) * 1000000LL;
    return source + "do-timestamp=false min-latency=" + std::to_string(wait_ns) + " ! " +
           decoding.depayloader;
}

bool RtpSource::Attach(GstPipeline& pipeline, const Decoding& decoding)
{
    GstElement* element = pipeline.Element("rtp");
    if (!element)
        return false;
    source_ = GST_APP_SRC(element);
    GstCaps* caps = gst_caps_from_string(decoding.caps.c_str());
    gst_app_src_set_caps(source_, caps);
    gst_caps_unref(caps);
    return true;
}

bool RtpSource::Push(const uint8_t* data, size_t size)
{
    if (!source_ || size == 0)
        return false;
    gst_app_src_push_buffer(source_, gst_buffer_new_memdup(data, size));
    return true;
}

bool RtpSource::PushTimed(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point timed_at)
{
    if (!source_ || size == 0)
        return false;
    GstBuffer* buffer = gst_buffer_new_memdup(data, size);
    if (timed_)
        GST_BUFFER_PTS(buffer) = GST_BUFFER_DTS(buffer) =
            stream_time::RunningOf(GST_ELEMENT(source_), timed_at);
    gst_app_src_push_buffer(source_, buffer);
    return true;
}

}  // namespace velqo::rtcsdk
