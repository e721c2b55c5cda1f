#include "platform/rtcsdk/video_receiver.h"

#include "platform/rtcsdk/key_frame_requests.h"
#include "platform/rtcsdk/video_rtp.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

namespace velqo::rtcsdk {

VideoReceiver::~VideoReceiver()
{
    pipeline_.Stop();
}

bool VideoReceiver::Start(FirstFrameHandler on_first_frame, GstPipeline::ErrorHandler on_error,
                          std::string* error)
{
    // Old pictures are worth nothing: the source drops what cannot be taken.
    const std::string text =
        "appsrc name=rtp is-live=true format=time do-timestamp=true max-bytes=1048576 "
        "leaky-type=downstream ! " +
        video_rtp::DecoderText() +
        " ! videoconvert ! video/x-raw,format=BGRx ! appsink name=frames sync=false max-buffers=2 drop=true";
    if (!pipeline_.Build(text, nullptr, error))
        return false;
    source_ = GST_APP_SRC(pipeline_.Element("rtp"));
    GstCaps* caps = gst_caps_from_string(video_rtp::RtpCaps().c_str());
    gst_app_src_set_caps(source_, caps);
    gst_caps_unref(caps);
    if (on_key_frame_) {
        GstPad* pad = gst_element_get_static_pad(pipeline_.Element("rtp"), "src");
        key_frame_requests::Watch(pad, &on_key_frame_);
        gst_object_unref(pad);
    }
    on_first_frame_ = std::move(on_first_frame);
    on_frame_ = [this](const QImage& frame) { OnFrame(frame); };
    ForwardFrames(pipeline_, "frames", &on_frame_);
    pipeline_.SetErrorHandler(std::move(on_error));
    if (!pipeline_.Play(error)) {
        source_ = nullptr;
        return false;
    }
    return true;
}

void VideoReceiver::Push(const uint8_t* data, size_t size)
{
    if (!source_ || size == 0)
        return;
    gst_app_src_push_buffer(source_, gst_buffer_new_memdup(data, size));
}

void VideoReceiver::SetView(std::shared_ptr<VideoView::Handle> view)
{
    std::lock_guard<std::mutex> lock(view_mutex_);
    view_ = std::move(view);
}

void VideoReceiver::OnFrame(const QImage& frame)
{
    if (frames_++ == 0 && on_first_frame_)
        on_first_frame_(false, frame.width(), frame.height());
    if (hidden_)
        return;
    std::lock_guard<std::mutex> lock(view_mutex_);
    if (!view_)
        return;
    VideoView::Show(view_, frame);
    if (!drawn_ && on_first_frame_)
        on_first_frame_(true, frame.width(), frame.height());
    drawn_ = true;
}

}  // namespace velqo::rtcsdk
