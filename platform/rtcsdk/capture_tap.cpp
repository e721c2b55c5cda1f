/*
 * Hands a copy-free view of each buffer leaving an element's src pad to a receiver, through a
 * probe that lets the buffer pass on unchanged. Install and Uninstall bind the shared state to a
 * pad, Open and Close to a receiver; OnBuffer delivers only while both are there. One mutex guards
 * the state and is held while the receiver and on_end run, so neither may call back into the tap.
 */
#include "platform/rtcsdk/capture_tap.h"

#include "platform/rtcsdk/stream_time.h"

#include <gst/gst.h>

#include <condition_variable>
#include <mutex>

namespace velqo::rtcsdk {

// Shared with the probe, which may outlive the tap until its pipeline goes.
struct CaptureTapState {
    std::mutex mutex;
    std::condition_variable ended;
    GstElement* element = nullptr;
    GstPad* pad = nullptr;
    gulong probe = 0;
    CaptureTap::Receiver receiver;
    CaptureTap::EndHandler on_end;
    bool closing = false;
    // Running time of the capture the last buffer must reach.
    GstClockTime end_at = 0;

    // Under the mutex.
    void End()
    {
        // A null receiver is the sign that the stream is over: the wait in Close tests it, and
        // OnBuffer delivers nothing more.
        CaptureTap::EndHandler handler = std::move(on_end);
        receiver = nullptr;
        on_end = nullptr;
        closing = false;
        if (handler)
            handler();
        ended.notify_all();
    }
};

namespace {

// Whether buffer holds the sound up to running time end_at; one that
// cannot tell is taken to.
bool Reaches(GstPad* pad, GstBuffer* buffer, GstClockTime end_at)
{
    if (!GST_BUFFER_PTS_IS_VALID(buffer))
        return true;
    // The buffer's end counts, not its start: in a segment starting at 0, one at 1000 ms lasting
    // 20 ms reaches an end_at of 1015 ms.
    GstClockTime end = GST_BUFFER_PTS(buffer);
    if (GST_BUFFER_DURATION_IS_VALID(buffer))
        end += GST_BUFFER_DURATION(buffer);
    GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (!event)
        return true;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    const guint64 running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, end);
    gst_event_unref(event);
    return !GST_CLOCK_TIME_IS_VALID(running) || running >= end_at;
}

GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    CaptureTapState& state = **static_cast<std::shared_ptr<CaptureTapState>*>(data);
    std::lock_guard<std::mutex> lock(state.mutex);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // The pad no longer matches if Uninstall ran while this call waited for the mutex.
    if (pad != state.pad || !state.receiver || !buffer)
        return GST_PAD_PROBE_OK;
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // Delivered before the closing test, so the buffer that reaches end_at still belongs to
        // the receiver's sound.
        state.receiver(map.data, map.size);
        gst_buffer_unmap(buffer, &map);
    }
    if (state.closing && Reaches(pad, buffer, state.end_at))
        state.End();
    return GST_PAD_PROBE_OK;
}

}  // namespace

CaptureTap::CaptureTap() : state_(std::make_shared<CaptureTapState>()) {}

CaptureTap::~CaptureTap()
{
    Uninstall();
}

void CaptureTap::Install(GstElement* element)
{
    Uninstall();
    GstPad* pad = element ? gst_element_get_static_pad(element, "src") : nullptr;
    if (!pad)
        return;
    // The probe owns its own shared pointer to the state, freed by the callback below when
    // GStreamer drops the probe. Buffers that come before the pad is stored are ignored by
    // OnBuffer.
    const gulong probe = gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER, &OnBuffer, new std::shared_ptr<CaptureTapState>(state_),
        [](gpointer data) { delete static_cast<std::shared_ptr<CaptureTapState>*>(data); });
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->element = GST_ELEMENT(gst_object_ref(element));
    state_->pad = pad;
    state_->probe = probe;
}

void CaptureTap::Uninstall()
{
    GstElement* element = nullptr;
    GstPad* pad = nullptr;
    gulong probe = 0;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // The swaps leave the state empty, so a second Uninstall, such as the destructor's, does
        // nothing. The references taken in Install are released below.
        std::swap(element, state_->element);
        std::swap(pad, state_->pad);
        std::swap(probe, state_->probe);
    }
    // Outside the lock: a buffer in the probe may be waiting for it.
    if (pad) {
        gst_pad_remove_probe(pad, probe);
        gst_object_unref(pad);
    }
    if (element)
        gst_object_unref(element);
}

void CaptureTap::Open(Receiver receiver, EndHandler on_end)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->receiver = std::move(receiver);
    state_->on_end = std::move(on_end);
    state_->closing = false;
}

void CaptureTap::Close(std::chrono::milliseconds wait)
{
    CaptureTapState& state = *state_;
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.receiver)
        return;
    // Without a pad no buffer can come to end the stream, so waiting would be in vain.
    if (!state.pad) {
        state.End();
        return;
    }
    // Before the capture has a clock, its first buffer is late enough.
    const uint64_t now = stream_time::RunningOf(state.element, stream_time::Clock::now());
    state.end_at = now == stream_time::kNone ? 0 : now;
    state.closing = true;
    // The wait gives up the mutex, which OnBuffer needs to deliver the last buffers. If time runs
    // out the lock is held again, and the stream ends on this thread.
    if (!state.ended.wait_for(lock, wait, [&state] { return !state.receiver; }))
        state.End();
}

}  // namespace velqo::rtcsdk
