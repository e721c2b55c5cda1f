#include "platform/rtcsdk/frame_output.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

namespace velqo::rtcsdk {

namespace {

// BGRx in memory is what QImage::Format_RGB32 holds on little-endian.
constexpr char kFormat[] = "video/x-raw,format=BGRx";

QSize SizeOf(const GstCaps* caps)
{
    if (!caps || gst_caps_get_size(caps) == 0)
        return {};
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    int width = 0;
    int height = 0;
    gst_structure_get_int(structure, "width", &width);
    gst_structure_get_int(structure, "height", &height);
    return {width, height};
}

GstFlowReturn OnSample(GstAppSink* sink, gpointer output)
{
    if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
        static_cast<FrameOutput*>(output)->Deliver(sample);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

// A frame's buffer, mapped for as long as an image shows it.
struct HeldBuffer {
    GstBuffer* buffer;
    GstMapInfo map;
};

void GiveBack(void* data)
{
    auto* held = static_cast<HeldBuffer*>(data);
    gst_buffer_unmap(held->buffer, &held->map);
    gst_buffer_unref(held->buffer);
    delete held;
}

}  // namespace

FrameOutput::~FrameOutput()
{
    Release();
}

std::string FrameOutput::Text()
{
    // Scaled to exactly the size asked (the view keeps the picture's
    // shape), then converted: in the decoder's format scaling touches a
    // third of the bytes, and one pass of both costs more than the two.
    return std::string(
               "videoscale name=fitscale add-borders=false ! capsfilter name=fit caps=video/x-raw ! "
               "videoconvert ! ") +
           kFormat + " ! appsink name=frames sync=false max-buffers=2 drop=true";
}

bool FrameOutput::Attach(GstPipeline& pipeline, FrameHandler handler)
{
    Release();
    GstElement* scale = pipeline.Element("fitscale");
    GstElement* fit = pipeline.Element("fit");
    GstElement* frames = pipeline.Element("frames");
    if (!scale || !fit || !frames)
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler_ = std::move(handler);
        fit_ = GST_ELEMENT(gst_object_ref(fit));
        source_pad_ = gst_element_get_static_pad(scale, "sink");
        asked_ = QSize();
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(frames), &callbacks, this, nullptr);
    return true;
}

void FrameOutput::Release()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fit_)
        gst_object_unref(fit_);
    if (source_pad_)
        gst_object_unref(source_pad_);
    fit_ = nullptr;
    source_pad_ = nullptr;
}

void FrameOutput::Deliver(GstSample* sample)
{
    const QSize size = SizeOf(gst_sample_get_caps(sample));
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!buffer || size.isEmpty())
        return;
    auto* held = new HeldBuffer{gst_buffer_ref(buffer), {}};
    if (!gst_buffer_map(held->buffer, &held->map, GST_MAP_READ)) {
        gst_buffer_unref(held->buffer);
        delete held;
        return;
    }
    if (held->map.size < static_cast<gsize>(size.width()) * size.height() * 4) {
        GiveBack(held);
        return;
    }
    // The image reads the buffer where it lies and gives it back when the
    // last copy of it goes (on whichever thread that is).
    const QImage frame(static_cast<const uchar*>(held->map.data), size.width(), size.height(),
                       size.width() * 4, QImage::Format_RGB32, &GiveBack, held);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!handler_)
        return;
    const QSize source = SourceSize();
    Ask(handler_(frame, source.isEmpty() ? size : source));
}

QSize FrameOutput::SourceSize() const
{
    GstCaps* caps = source_pad_ ? gst_pad_get_current_caps(source_pad_) : nullptr;
    const QSize size = SizeOf(caps);
    if (caps)
        gst_caps_unref(caps);
    return size;
}

void FrameOutput::Ask(QSize size)
{
    if (size.isEmpty() || size == asked_ || !fit_)
        return;
    asked_ = size;
    GstCaps* caps = gst_caps_new_empty_simple("video/x-raw");
    gst_caps_set_simple(caps, "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT, size.height(),
                        nullptr);
    // The scaler takes the new size from the next frame on.
    g_object_set(fit_, "caps", caps, nullptr);
    gst_caps_unref(caps);
}

}  // namespace velqo::rtcsdk
