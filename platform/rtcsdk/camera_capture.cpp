#include "platform/rtcsdk/camera_capture.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <utility>

namespace velqo::rtcsdk {

namespace {

GstFlowReturn OnSample(GstAppSink* sink, gpointer self)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    const GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    int width = 0;
    int height = 0;
    gst_structure_get_int(caps, "width", &width);
    gst_structure_get_int(caps, "height", &height);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && width > 0 && height > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        if (map.size >= static_cast<gsize>(width) * height * 4) {
            // The buffer goes back to GStreamer: the image keeps a copy.
            const QImage frame = QImage(map.data, width, height, width * 4, QImage::Format_RGB32).copy();
            (*static_cast<CameraCapture::FrameHandler*>(self))(frame);
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

}  // namespace

VideoFormat FormatOfProfile(int profile, bool swap_width_and_height)
{
    VideoFormat format;
    switch (profile) {
        case 0:
            format = {160, 120, 15};
            break;
        case 10:
            format = {320, 180, 15};
            break;
        case 30:
            format = {640, 360, 30};
            break;
        case 40:
            format = {640, 480, 15};
            break;
        case 50:
            format = {1280, 720, 15};
            break;
        default:  // 20 and anything unknown
            format = {640, 360, 15};
            break;
    }
    if (swap_width_and_height)
        std::swap(format.width, format.height);
    return format;
}

bool CameraCapture::Start(const DeviceEntry& camera, VideoFormat format, FrameHandler on_frame,
                          GstPipeline::ErrorHandler on_error, std::string* error)
{
    Stop();
    on_frame_ = std::move(on_frame);
    // BGRx in memory is what QImage::Format_RGB32 holds on little-endian.
    const std::string text = GstPipeline::DeviceElement(camera, true) +
                             " ! videoconvert ! videoscale ! videorate ! video/x-raw,format=BGRx,width=" +
                             std::to_string(format.width) + ",height=" + std::to_string(format.height) +
                             ",framerate=" + std::to_string(format.fps) +
                             "/1 ! appsink name=frames sync=false max-buffers=2 drop=true";
    if (!pipeline_.Build(text, &camera, error))
        return false;
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(pipeline_.Element("frames")), &callbacks, &on_frame_, nullptr);
    pipeline_.SetErrorHandler(std::move(on_error));
    if (!pipeline_.Play(error))
        return false;
    device_id_ = camera.id;
    return true;
}

void CameraCapture::Stop()
{
    pipeline_.Stop();
    device_id_.clear();
}

}  // namespace velqo::rtcsdk
