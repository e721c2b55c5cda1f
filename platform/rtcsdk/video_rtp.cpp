#include "platform/rtcsdk/video_rtp.h"

namespace velqo::rtcsdk::video_rtp {

std::string EncoderText()
{
    // One encoder thread: with two, libvpx's threads wait on each other by
    // spinning, which took several times the CPU at this size and, on a busy
    // machine, held frames back by 100 to 250 ms. The fastest real-time
    // speed: at this size and rate it costs about 40 % less than speed 8.
    // The rate control's buffer is a second, not libvpx's six: a lower
    // target shows in what is sent within a second instead of after the
    // way's queue filled; a key frame is at most nine frames' worth, so it
    // does not flood a narrow way at once.
    return "videoconvert ! video/x-raw,format=I420 ! vp8enc name=encoder deadline=1 cpu-used=16 end-usage=cbr "
           "lag-in-frames=0 threads=1 error-resilient=default buffer-initial-size=500 "
           "buffer-optimal-size=600 buffer-size=1000 overshoot=15 max-intra-bitrate=900 target-bitrate=" +
           std::to_string(kBitrate) + " keyframe-max-dist=" + std::to_string(kKeyFrameDistance) +
           " ! rtpvp8pay picture-id-mode=15-bit mtu=" + std::to_string(kMtu) +
           " pt=" + std::to_string(kPayloadType);
}

std::string RtpCaps()
{
    return "application/x-rtp,media=video,clock-rate=" + std::to_string(kClockRate) +
           ",encoding-name=VP8,payload=" + std::to_string(kPayloadType);
}

std::string DecoderText()
{
    return "rtpjitterbuffer name=jitter latency=" + std::to_string(kJitterMs) + " drop-on-latency=true ! " +
           DepayloaderText();
}

std::string DepayloaderText()
{
    return "rtpvp8depay wait-for-keyframe=true request-keyframe=true ! vp8dec";
}

}  // namespace velqo::rtcsdk::video_rtp
