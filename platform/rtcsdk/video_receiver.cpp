/*
 * Turns one member's RTP packets into pictures in that member's view. Start builds and plays the
 * pipeline, Push and PushTimed feed it, and each decoded picture comes back through OnFrame, whose
 * returned size is the one wanted for later pictures. The view may be swapped while pictures come,
 * under view_mutex_.
 */
#include "platform/rtcsdk/video_receiver.h"

#include "platform/rtcsdk/key_frame_requests.h"
#include "platform/rtcsdk/video_rtp.h"

#include <gst/gst.h>

namespace velqo::rtcsdk {

namespace {

RtpSource::Decoding Decoding()
{
    return {video_rtp::RtpCaps(), video_rtp::DecoderText(), video_rtp::DepayloaderText(),
            video_rtp::kJitterMs};
}

}  // namespace

VideoReceiver::~VideoReceiver()
{
    // Feeding ends first. The stop is made here because the view, its mutex and the handlers are
    // declared after pipeline_ and so destroyed before it, while OnFrame could still be using
    // them.
    rtp_.Detach();
    pipeline_.Stop();
}

bool VideoReceiver::Start(FirstFrameHandler on_first_frame, GstPipeline::ErrorHandler on_error,
                          std::string* error)
{
    // Old pictures are worth nothing: late packets are dropped, not queued.
    const std::string text = rtp_.Text(Decoding(), 1048576) + " ! " + FrameOutput::Text();
    if (!pipeline_.Build(text, nullptr, error))
        return false;
    // Handlers are in place before Play, so the first picture already finds them.
    on_first_frame_ = std::move(on_first_frame);
    output_.Attach(pipeline_, [this](const QImage& frame, QSize source) { return OnFrame(frame, source); });
    pipeline_.SetErrorHandler(std::move(on_error));
    if (!pipeline_.Play(error))
        return false;
    if (!rtp_.Attach(pipeline_, Decoding())) {
        *error = "the video's packets cannot be fed to its pipeline";
        return false;
    }
    // The watch gets the member's address, not a copy of the handler.
    if (on_key_frame_)
        key_frame_requests::Watch(rtp_.Pad(), &on_key_frame_);
    return true;
}

void VideoReceiver::Push(const uint8_t* data, size_t size)
{
    rtp_.Push(data, size);
}

void VideoReceiver::PushTimed(const uint8_t* data, size_t size,
                              std::chrono::steady_clock::time_point timed_at)
{
    rtp_.PushTimed(data, size, timed_at);
}

void VideoReceiver::SetView(std::shared_ptr<VideoView::Handle> view)
{
    std::lock_guard<std::mutex> lock(view_mutex_);
    view_ = std::move(view);
}

QSize VideoReceiver::OnFrame(const QImage& frame, QSize source)
{
    if (frames_++ == 0 && on_first_frame_)
        on_first_frame_(false, source.width(), source.height());
    if (hidden_)
        return {};
    // The lock is held through the drawing and the handler call below, so a first frame handler
    // must not call SetView.
    std::lock_guard<std::mutex> lock(view_mutex_);
    const QSize wanted = VideoView::Show(view_, frame, source);
    if (view_ && !drawn_ && on_first_frame_)
        on_first_frame_(true, source.width(), source.height());
    drawn_ = drawn_ || view_ != nullptr;
    return wanted;
}

}  // namespace velqo::rtcsdk
