/*
 * Keeps at most one probe on an element's pad, with the pad reference and probe id changed
 * together under a mutex.
 */
#include "platform/rtcsdk/pad_probe.h"

#include <utility>

namespace velqo::rtcsdk {

PadProbe::~PadProbe()
{
    Remove();
}

bool PadProbe::Add(GstElement* element, const char* pad_name, GstPadProbeType type,
                   GstPadProbeCallback callback, std::shared_ptr<void> state)
{
    Remove();
    GstPad* pad = element ? gst_element_get_static_pad(element, pad_name) : nullptr;
    if (!pad)
        return false;
    // The probe owns this heap copy of the shared_ptr, and GStreamer deletes it through the
    // notify.
    const gulong id =
        gst_pad_add_probe(pad, type, callback, new std::shared_ptr<void>(std::move(state)),
                          [](gpointer data) { delete static_cast<std::shared_ptr<void>*>(data); });
    std::lock_guard<std::mutex> lock(mutex_);
    pad_ = pad;
    id_ = id;
    return true;
}

void PadProbe::Remove()
{
    GstPad* pad = nullptr;
    gulong id = 0;
    {
        // After the swap a second caller finds no pad, so probe and reference are released once.
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(pad, pad_);
        std::swap(id, id_);
    }
    if (pad) {
        gst_pad_remove_probe(pad, id);
        gst_object_unref(pad);
    }
}

}  // namespace velqo::rtcsdk
