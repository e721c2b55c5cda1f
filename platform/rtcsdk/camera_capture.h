#pragma once

#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/encoder_clock.h"
#include "platform/rtcsdk/frame_output.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/key_frame_pace.h"
#include "platform/rtcsdk/video_rate_controller.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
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

// Frames of one camera as images, on a GStreamer thread; with a packet
// handler the frames are also encoded and their RTP packets handed over.
class CameraCapture {
public:
    bool Start(const DeviceEntry& camera, VideoFormat format, FrameHandler on_frame,
               GstPipeline::PacketHandler on_packet, GstPipeline::ErrorHandler on_error, std::string* error);
    void Stop();
    bool Running() const { return pipeline_.Running(); }
    bool Sending() const { return sending_; }
    const std::string& DeviceId() const { return device_id_; }
    // The share of RTP packets dropped before they leave (0 to 1), to try
    // a lossy network; kept across restarts.
    void SetSendLoss(double probability);
    // The encoder's target in bits a second (0: the default), for the rate
    // controller; kept across restarts.
    void SetTargetBitrate(int bps);
    // A key frame soon, for a receiver that lost one (see KeyFramePace for
    // the requests left unanswered).
    void RequestKeyFrame();
    // The size, frame rate or pause the encoder's picture takes (the own
    // view is not changed); kept across restarts.
    void SetStep(VideoStep step);
    // Whether the frame handler gets the frames (an own view shows them,
    // or a first frame is awaited); while it does not, they are left out
    // before they are scaled and converted for it. Kept across restarts;
    // from any thread.
    void SetFramesWanted(bool wanted) { frames_wanted_ = wanted; }
    // The encoder made a key frame of bytes (on its thread).
    void KeyFrameMade(size_t bytes);

private:
    static std::string StepCaps(VideoFormat format, VideoStep step);
    void WatchKeyFrames();

    FrameOutput output_;          // outlives the pipeline that calls it
    EncoderClock encoder_clock_;  // likewise
    GstPipeline pipeline_;
    std::string device_id_;
    bool sending_ = false;
    // Which requests for a key frame the encoder answers (under
    // key_frames_mutex_: the encoder's thread tells of each key frame).
    std::mutex key_frames_mutex_;
    KeyFramePace key_frames_;
    double send_loss_ = 0;
    int target_bps_ = 0;
    VideoFormat format_;
    VideoStep step_;
    // Of each this many frames the encoder gets one (read on the
    // streaming thread, which alone counts).
    struct Thinning {
        std::atomic<int> divisor{1};
        unsigned seen = 0;
    };
    Thinning thinning_;
    std::atomic<bool> frames_wanted_{true};
};

}  // namespace velqo::rtcsdk
