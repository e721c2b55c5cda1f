#include "platform/rtcsdk/camera_capture.h"

#include "platform/rtcsdk/key_frame_requests.h"
#include "platform/rtcsdk/video_rtp.h"

#include <gst/gst.h>

#include <algorithm>
#include <utility>

namespace velqo::rtcsdk {

namespace {

// Fewer frames by leaving some out before the encoder (a rate converter
// would hold each frame back until the next one came).
template <typename Thinning>
GstPadProbeReturn ThinFrames(GstPad*, GstPadProbeInfo*, gpointer data)
{
    auto* thinning = static_cast<Thinning*>(data);
    const int divisor = thinning->divisor;
    return divisor > 1 && thinning->seen++ % static_cast<unsigned>(divisor) != 0 ? GST_PAD_PROBE_DROP
                                                                                 : GST_PAD_PROBE_OK;
}

// Each key frame the encoder makes, asked for or not, for the requests after it.
template <typename Capture>
GstPadProbeReturn NoteKeyFrame(GstPad*, GstPadProbeInfo* info, gpointer capture)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (buffer && !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT))
        static_cast<Capture*>(capture)->KeyFrameMade(gst_buffer_get_size(buffer));
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn KeepWanted(GstPad*, GstPadProbeInfo*, gpointer wanted)
{
    return static_cast<std::atomic<bool>*>(wanted)->load() ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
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
            // The classroom's: its largest view of a member is a 327 x 185
            // tile. Four times as many pixels cost four times the encoding
            // and decoding, and the tile showed them scaled down.
            format = {320, 180, 15};
            break;
    }
    if (swap_width_and_height)
        std::swap(format.width, format.height);
    return format;
}

std::string CameraCapture::StepCaps(VideoFormat format, VideoStep step)
{
    // Even sizes: the encoder's chroma planes are half the picture's.
    const int width = std::max(2, format.width / step.size_divisor / 2 * 2);
    const int height = std::max(2, format.height / step.size_divisor / 2 * 2);
    return "video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height);
}

bool CameraCapture::Start(const DeviceEntry& camera, VideoFormat format, FrameHandler on_frame,
                          GstPipeline::PacketHandler on_packet, GstPipeline::ErrorHandler on_error,
                          std::string* error)
{
    Stop();
    // In the encoder's format: the pictures for the view are converted
    // apart, at the view's size.
    std::string text = GstPipeline::DeviceElement(camera, true) +
                       " ! videoconvert ! videoscale ! videorate ! video/x-raw,format=I420,width=" +
                       std::to_string(format.width) + ",height=" + std::to_string(format.height) +
                       ",framerate=" + std::to_string(format.fps) + "/1";
    const std::string frames = FrameOutput::Text();
    if (on_packet) {
        // Each branch drops rather than holding the camera up.
        const std::string queue =
            "queue leaky=downstream max-size-buffers=2 max-size-bytes=0 max-size-time=0";
        // The step a narrow way asks for: a smaller picture, fewer frames or
        // none, for the encoder only (the own view keeps its picture). A
        // frame scaled to the old size as the size changes still passes: refused,
        // it stopped the camera, and the video, for good.
        text +=
            " ! tee name=split split. ! " + queue + " name=view ! " + frames + " split. ! " + queue +
            " ! videoscale ! capsfilter name=step caps-change-mode=delayed caps=" + StepCaps(format, step_) +
            " ! valve name=pause drop=" + (step_.paused ? "true" : "false") + " ! " +
            video_rtp::EncoderText() +
            " ! identity name=loss ! appsink name=rtp sync=false async=false max-buffers=100 drop=true";
    } else {
        text += " ! " + frames;
    }
    if (!pipeline_.Build(text, &camera, error))
        return false;
    format_ = format;
    if (GstElement* pause = pipeline_.Element("pause")) {
        GstPad* pad = gst_element_get_static_pad(pause, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &ThinFrames<Thinning>, &thinning_, nullptr);
        gst_object_unref(pad);
    }
    // Left out before their queue, which would wake a thread for each.
    if (GstElement* view = pipeline_.Element("view")) {
        GstPad* pad = gst_element_get_static_pad(view, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &KeepWanted, &frames_wanted_, nullptr);
        gst_object_unref(pad);
    }
    output_.Attach(pipeline_, std::move(on_frame));
    if (GstElement* encoder = pipeline_.Element("encoder"))
        EncoderClock::Attach(encoder, &encoder_clock_);
    WatchKeyFrames();
    if (on_packet)
        pipeline_.ForwardPackets("rtp", std::move(on_packet));
    SetSendLoss(send_loss_);
    SetTargetBitrate(target_bps_);
    pipeline_.SetErrorHandler(std::move(on_error));
    if (!pipeline_.Play(error))
        return false;
    device_id_ = camera.id;
    sending_ = pipeline_.Element("rtp") != nullptr;
    return true;
}

void CameraCapture::Stop()
{
    pipeline_.Stop();
    device_id_.clear();
    sending_ = false;
}

void CameraCapture::SetTargetBitrate(int bps)
{
    target_bps_ = std::max(bps, 0);
    if (GstElement* encoder = pipeline_.Element("encoder"); encoder && target_bps_ > 0)
        g_object_set(encoder, "target-bitrate", target_bps_, nullptr);
}

void CameraCapture::SetStep(VideoStep step)
{
    const VideoStep before = step_;
    step_ = step;
    thinning_.divisor = step.rate_divisor;
    if (step == before)
        return;
    if (GstElement* filter = pipeline_.Element("step"); filter && step.size_divisor != before.size_divisor) {
        GstCaps* caps = gst_caps_from_string(StepCaps(format_, step).c_str());
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    if (GstElement* pause = pipeline_.Element("pause"))
        g_object_set(pause, "drop", step.paused ? TRUE : FALSE, nullptr);
    // The receivers' decoders start again from a whole picture.
    if (before.paused && !step.paused)
        RequestKeyFrame();
}

void CameraCapture::WatchKeyFrames()
{
    GstElement* encoder = pipeline_.Element("encoder");
    if (!encoder)
        return;
    GstPad* pad = gst_element_get_static_pad(encoder, "src");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &NoteKeyFrame<CameraCapture>, this, nullptr);
    gst_object_unref(pad);
}

void CameraCapture::KeyFrameMade(size_t bytes)
{
    std::lock_guard<std::mutex> lock(key_frames_mutex_);
    key_frames_.Made(bytes, KeyFramePace::Clock::now());
}

void CameraCapture::RequestKeyFrame()
{
    GstElement* encoder = pipeline_.Element("encoder");
    if (!encoder)
        return;
    {
        std::lock_guard<std::mutex> lock(key_frames_mutex_);
        if (!key_frames_.Answer(KeyFramePace::Clock::now(),
                                target_bps_ > 0 ? target_bps_ : video_rtp::kBitrate))
            return;
    }
    GstPad* pad = gst_element_get_static_pad(encoder, "src");
    gst_pad_send_event(pad, key_frame_requests::New());
    gst_object_unref(pad);
}

void CameraCapture::SetSendLoss(double probability)
{
    send_loss_ = std::clamp(probability, 0.0, 1.0);
    if (GstElement* loss = pipeline_.Element("loss"))
        g_object_set(loss, "drop-probability", static_cast<gfloat>(send_loss_), nullptr);
}

}  // namespace velqo::rtcsdk
