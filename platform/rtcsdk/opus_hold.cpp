/*
 * Corrects the decoder's answer to latency queries. AnnounceOpusHold puts a probe on its source
 * pad, and each latency answer passing there loses the difference between the announced hold and
 * the real one.
 */
#include "platform/rtcsdk/opus_hold.h"

#include "platform/rtcsdk/audio_rtp.h"

#include <gst/gst.h>

namespace velqo::rtcsdk {

namespace {

// What opusdec announces with its redundancy on, and what it holds.
constexpr GstClockTime kAnnounced = 120 * GST_MSECOND;
constexpr GstClockTime kHeld = audio_rtp::kLeastFrameMs * GST_MSECOND;

// After the decoder has answered (its own latency added to upstream's).
GstPadProbeReturn OnLatencyAnswered(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (!query || GST_QUERY_TYPE(query) != GST_QUERY_LATENCY)
        return GST_PAD_PROBE_OK;
    gboolean live = FALSE;
    GstClockTime least = 0;
    GstClockTime most = 0;
    gst_query_parse_latency(query, &live, &least, &most);
    // With 20 ms from upstream the answer is 140 ms, which becomes 20 ms plus kHeld. The test also
    // keeps the unsigned subtraction from wrapping.
    if (least >= kAnnounced)
        least -= kAnnounced - kHeld;
    // An invalid maximum means no limit and has to stay that way.
    if (GST_CLOCK_TIME_IS_VALID(most) && most >= kAnnounced)
        most -= kAnnounced - kHeld;
    gst_query_set_latency(query, live, least, most);
    return GST_PAD_PROBE_OK;
}

}  // namespace

void AnnounceOpusHold(GstElement* decoder)
{
    if (!decoder || !g_object_class_find_property(G_OBJECT_GET_CLASS(decoder), "use-inband-fec"))
        return;
    gboolean redundancy = FALSE;
    g_object_get(decoder, "use-inband-fec", &redundancy, nullptr);
    GstPad* pad = redundancy ? gst_element_get_static_pad(decoder, "src") : nullptr;
    if (!pad)
        return;
    // PULL runs the probe on the query's way back; earlier there is no answer to correct.
    gst_pad_add_probe(
        pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_QUERY_UPSTREAM | GST_PAD_PROBE_TYPE_PULL),
        &OnLatencyAnswered, nullptr, nullptr);
    gst_object_unref(pad);
}

}  // namespace velqo::rtcsdk
