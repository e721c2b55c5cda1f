#pragma once

#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/gst_pipeline.h"

#include <QImage>

#include <functional>
#include <string>

namespace velqo::rtcsdk {

// The size and rate a video profile captures at.
struct VideoFormat {
    int width = 640;
    int height = 360;
    int fps = 15;
};

// The engine's video profiles (unknown ones capture as profile 20).
VideoFormat FormatOfProfile(int profile, bool swap_width_and_height);

// Frames of one camera as images, on a GStreamer thread.
class CameraCapture {
public:
    using FrameHandler = std::function<void(const QImage& frame)>;

    bool Start(const DeviceEntry& camera, VideoFormat format, FrameHandler on_frame,
               GstPipeline::ErrorHandler on_error, std::string* error);
    void Stop();
    bool Running() const { return pipeline_.Running(); }
    const std::string& DeviceId() const { return device_id_; }

private:
    GstPipeline pipeline_;
    FrameHandler on_frame_;
    std::string device_id_;
};

}  // namespace velqo::rtcsdk
