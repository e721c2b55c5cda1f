/*
 * Makes the upstream event that asks an encoder for a key frame, and spots such events as they
 * pass a pad. Both sides match on the structure name in kName.
 */
#include "platform/rtcsdk/key_frame_requests.h"

#include <gst/gst.h>

namespace velqo::rtcsdk::key_frame_requests {

namespace {

constexpr char kName[] = "GstForceKeyUnit";

GstPadProbeReturn OnUpstreamEvent(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    const GstStructure* structure = event ? gst_event_get_structure(event) : nullptr;
    if (GST_EVENT_TYPE(event) == GST_EVENT_CUSTOM_UPSTREAM && structure &&
        gst_structure_has_name(structure, kName)) {
        // The caller's own function object is read here, not a copy, so it may be empty and is
        // tested first.
        const auto& handler = *static_cast<const std::function<void()>*>(data);
        if (handler)
            handler();
    }
    // The event travels on upstream, so watching does not take the request from the encoder.
    return GST_PAD_PROBE_OK;
}

}  // namespace

GstEvent* New()
{
    // A running time of GST_CLOCK_TIME_NONE asks for the key frame as soon as possible.
    return gst_event_new_custom(
        GST_EVENT_CUSTOM_UPSTREAM,
        gst_structure_new(kName, "all-headers", G_TYPE_BOOLEAN, TRUE, "count", G_TYPE_UINT, 0u,
                          "running-time", G_TYPE_UINT64, GST_CLOCK_TIME_NONE, nullptr));
}

void Watch(GstPad* pad, const std::function<void()>* handler)
{
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &OnUpstreamEvent,
                      const_cast<std::function<void()>*>(handler), nullptr);
}

}  // namespace velqo::rtcsdk::key_frame_requests
