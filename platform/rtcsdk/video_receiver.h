#pragma once

#include "platform/rtcsdk/frame_output.h"
#include "platform/rtcsdk/media_channel.h"
#include "platform/rtcsdk/rtp_source.h"
#include "platform/rtcsdk/video_view.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace velqo::rtcsdk {

// Shows one member's video: its RTP packets are decoded and drawn in the
// window set for that member (none yet: decoded, not drawn).
class VideoReceiver final : public MediaReceiver {
public:
    // The first picture decoded, then the first drawn (on GStreamer's thread).
    using FirstFrameHandler = std::function<void(bool drawn, int width, int height)>;

    ~VideoReceiver() override;

    // Before Start: called when a loss leaves the pictures waiting for a key
    // frame (on GStreamer's thread).
    void SetKeyFrameHandler(std::function<void()> handler) { on_key_frame_ = std::move(handler); }
    // Before Start: the packets come from a link, timed (PushTimed).
    void SetTimed(bool timed) { rtp_.SetTimed(timed); }
    bool Start(FirstFrameHandler on_first_frame, GstPipeline::ErrorHandler on_error, std::string* error);
    void Push(const uint8_t* data, size_t size) override;
    void PushTimed(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point timed_at) override;
    // Where the pictures go (null: nowhere); the engine owns the view.
    void SetView(std::shared_ptr<VideoView::Handle> view);
    // Pictures stop being drawn while hidden (the member's mute, or ours).
    void SetHidden(bool hidden) { hidden_ = hidden; }
    uint64_t Frames() const { return frames_; }

private:
    QSize OnFrame(const QImage& frame, QSize source);

    FrameOutput output_;  // outlives the pipeline that calls it
    GstPipeline pipeline_;
    RtpSource rtp_;
    FirstFrameHandler on_first_frame_;
    std::function<void()> on_key_frame_;
    std::mutex view_mutex_;
    std::shared_ptr<VideoView::Handle> view_;
    std::atomic<bool> hidden_{false};
    std::atomic<uint64_t> frames_{0};
    bool drawn_ = false;  // under view_mutex_
};

}  // namespace velqo::rtcsdk
