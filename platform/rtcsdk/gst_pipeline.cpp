/*
 * Builds a GStreamer pipeline from launch text, runs it, and carries its packets and bus messages
 * to handlers. Build comes first, since ForwardPackets and ForwardTimedPackets look their sink up
 * by name in the pipeline it made; Play then starts the threads that call the handlers. The end of
 * the stream and errors come through a synchronous bus handler, which sets eos_ under mutex_ and
 * wakes AwaitEnd before it calls the owner's handler. Stop takes the pipeline down, and Build, the
 * destructor and a failed Play go through it too.
 */
#include "platform/rtcsdk/gst_pipeline.h"

#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/stream_time.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

namespace velqo::rtcsdk {

namespace {

GstFlowReturn OnPacketSample(GstAppSink* sink, gpointer data)
{
    // No sample to pull means the stream has ended, and GST_FLOW_EOS tells the elements upstream
    // to stop pushing.
    return PullSampleBytes(sink, *static_cast<GstPipeline::PacketHandler*>(data)) ? GST_FLOW_OK
                                                                                  : GST_FLOW_EOS;
}

// One buffer on its way into element: its bytes and when they were taken.
void ForwardTimedBuffer(GstElement* element, GstBuffer* buffer, const GstPipeline::TimedHandler& handler)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    // The bytes are mapped only until handler returns, so a handler that keeps them has to copy
    // them.
    handler(map.data, map.size, stream_time::SteadyOf(element, GST_BUFFER_PTS(buffer)));
    gst_buffer_unmap(buffer, &map);
}

// Every buffer (of a list too) goes to the handler instead of the sink.
GstPadProbeReturn OnTimedPacketProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    const auto& handler = *static_cast<GstPipeline::TimedHandler*>(data);
    GstElement* element = GST_PAD_PARENT(pad);
    // The macros only cast the probe's data, so the type checks are what tells a single buffer
    // from a list.
    if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info); buffer && GST_IS_BUFFER(buffer))
        ForwardTimedBuffer(element, buffer, handler);
    else if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info); list && GST_IS_BUFFER_LIST(list))
        for (guint i = 0; i < gst_buffer_list_length(list); ++i)
            ForwardTimedBuffer(element, gst_buffer_list_get(list, i), handler);
    // Dropping keeps the data from the sink, while the element that pushed it still sees a
    // successful push.
    return GST_PAD_PROBE_DROP;
}

// Takes ownership of error and frees it once its message is copied; a null error, or one without a
// message, gives "unknown error".
std::string TakeError(GError* error)
{
    std::string text = error && error->message ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return text;
}

}  // namespace

void GstPipeline::ForwardPackets(const char* sink, PacketHandler handler)
{
    GstElement* element = Element(sink);
    if (!element)
        return;
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &OnPacketSample;
    // The sink copies the callbacks struct, so a local one will do, but the handler must live as
    // long as the sink may call it: a heap copy belongs to the sink, which deletes it through the
    // destroy function.
    gst_app_sink_set_callbacks(GST_APP_SINK(element), &callbacks, new PacketHandler(std::move(handler)),
                               [](gpointer data) { delete static_cast<PacketHandler*>(data); });
}

void GstPipeline::ForwardTimedPackets(const char* sink, TimedHandler handler)
{
    GstElement* element = Element(sink);
    GstPad* pad = element ? gst_element_get_static_pad(element, "sink") : nullptr;
    if (!pad)
        return;
    // Both kinds are asked for because an element may push its packets in lists, which a probe for
    // buffers alone would let through to the sink. The probe owns the handler's copy and deletes
    // it when the probe goes.
    gst_pad_add_probe(
        pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        &OnTimedPacketProbe, new TimedHandler(std::move(handler)),
        [](gpointer data) { delete static_cast<TimedHandler*>(data); });
    // Only the reference taken by gst_element_get_static_pad is given back; the element keeps the
    // pad and its probe.
    gst_object_unref(pad);
}

GstPipeline::~GstPipeline()
{
    // The streaming threads have to end before the handlers, mutex_ and ended_ they use are
    // destroyed.
    Stop();
}

bool GstPipeline::InitLibrary()
{
    // A static local is initialised once even when several threads arrive together, and its result
    // stays: after a failure each later call returns false too.
    static const bool ready = [] {
        GError* error = nullptr;
        return gst_init_check(nullptr, nullptr, &error) != FALSE || (TakeError(error), false);
    }();
    return ready;
}

std::string GstPipeline::DeviceElement(const DeviceEntry& entry, bool is_source, const char* name)
{
    // Elements not listed below get only their name. The test sources are made live and fakesink
    // waits for the clock, so they run at the pace of real devices instead of as fast as they can.
    std::string text = entry.element + " name=" + name;
    if (entry.element == "audiotestsrc")
        // One audio frame a buffer: every buffer wakes the pipeline. The
        // tone comes from a table: a real microphone's samples cost the
        // client nothing to make, a sine computed per sample did.
        text += " is-live=true wave=sine-table freq=440 volume=0.5 samplesperbuffer=" +
                std::to_string(audio_rtp::kClockRate / 1000 * audio_rtp::kFrameMs);
    else if (entry.element == "videotestsrc")
        text += " is-live=true pattern=smpte";
    else if (entry.element == "fakesink")
        text += " sync=true";
    else if (is_source && entry.element == "v4l2src")
        text += " do-timestamp=true";
    return text;
}

bool GstPipeline::Build(const std::string& description, const DeviceEntry* device, std::string* error)
{
    // The old pipeline goes first, so a failed Build leaves none, and packet forwarding set on its
    // sinks has to be set again after a new Build. error must not be null, as each failure writes
    // to it.
    Stop();
    if (!InitLibrary()) {
        *error = "GStreamer could not be initialised";
        return false;
    }
    GError* parse_error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &parse_error);
    if (!pipeline) {
        *error = TakeError(parse_error);
        return false;
    }
    // One element comes alone: it goes into a pipeline too.
    if (!GST_IS_PIPELINE(pipeline)) {
        GstElement* alone = pipeline;
        // The bin takes over the element's floating reference, so alone is not released here.
        pipeline = gst_pipeline_new(nullptr);
        gst_bin_add(GST_BIN(pipeline), alone);
    }
    if (parse_error)
        g_error_free(parse_error);  // a recoverable warning: the pipeline stands
    pipeline_ = pipeline;
    // With no entry or an empty device name the element keeps its own default device.
    if (device && !device->device.empty()) {
        if (GstElement* element = Element("device")) {
            g_object_set(element, "device", device->device.c_str(), nullptr);
        }
    }
    GstBus* bus = gst_element_get_bus(pipeline_);
    // Set before Play, so that no message of the start is missed. The handler runs at once on the
    // thread that posts the message, so no main loop is needed to read the bus.
    gst_bus_set_sync_handler(
        bus,
        [](GstBus* b, GstMessage* m, gpointer self) {
            return static_cast<GstBusSyncReply>(OnBusMessage(b, m, self));
        },
        this, nullptr);
    gst_object_unref(bus);
    return true;
}

// The pointer is borrowed: callers must not release it, nor use it after Stop or another Build.
GstElement* GstPipeline::Element(const char* name) const
{
    if (!pipeline_)
        return nullptr;
    GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline_), name);
    if (element)
        gst_object_unref(element);  // the pipeline keeps it alive
    return element;
}

bool GstPipeline::Play(std::string* error)
{
    if (!pipeline_) {
        *error = "no pipeline";
        return false;
    }
    {
        // Cleared before the state change, because an end or an error may already arrive while the
        // pipeline is starting.
        std::lock_guard<std::mutex> lock(mutex_);
        eos_ = false;
    }
    // Only an immediate failure is caught here; a start that goes on asynchronously counts as
    // success, and a later error reaches error_handler_.
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *error = "the device could not be started";
        Stop();
        return false;
    }
    return true;
}

bool GstPipeline::AwaitEnd(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate makes an end that came before this call count at once, and a spurious wake-up
    // not count.
    return ended_.wait_for(lock, wait, [this] { return eos_; });
}

void GstPipeline::Stop()
{
    if (!pipeline_)
        return;
    // The state change comes first: it waits for the streaming threads, so this must not run on
    // one of them. Only then are the bus handler and the last reference let go.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
}

void GstPipeline::Rewind()
{
    // The flush throws away data still queued, so playing resumes from the start without waiting
    // for it. eos_ is left as it is; only Play clears it.
    if (pipeline_)
        gst_element_seek_simple(pipeline_, GST_FORMAT_TIME,
                                static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
}

int GstPipeline::OnBusMessage(GstBus*, GstMessage* message, void* self)
{
    static_cast<GstPipeline*>(self)->Handle(message);
    // A synchronous handler that returns GST_BUS_DROP has to release the message itself.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void GstPipeline::Handle(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS: {
            {
                // The lock ends before eos_handler_ is called, so that handler can take mutex_
                // again, as AwaitEnd does, without a deadlock.
                std::lock_guard<std::mutex> lock(mutex_);
                eos_ = true;
            }
            ended_.notify_all();
            if (eos_handler_)
                eos_handler_();
            break;
        }
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            const std::string text = TakeError(error);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                eos_ = true;  // nothing more will come
            }
            ended_.notify_all();
            if (error_handler_)
                error_handler_(text);
            break;
        }
        default:
            break;
    }
}

bool PullSampleBytes(GstAppSink* sink, const GstPipeline::PacketHandler& handler)
{
    return PullTimedSample(sink,
                           [&handler](const uint8_t* data, size_t size, uint64_t) { handler(data, size); });
}

bool PullTimedSample(GstAppSink* sink, const TimedPacketHandler& handler)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    // Only a missing sample counts as the end; one whose buffer is absent or cannot be mapped is
    // skipped, and the result is still true.
    if (!sample)
        return false;
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        handler(map.data, map.size, GST_BUFFER_PTS(buffer));
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return true;
}

}  // namespace velqo::rtcsdk
