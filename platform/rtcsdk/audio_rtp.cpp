#include "platform/rtcsdk/audio_rtp.h"

namespace velqo::rtcsdk::audio_rtp {

std::string EncoderText()
{
    // Speech: in-band redundancy (each packet can rebuild the one before
    // it) needs the speech coder, which "voice" keeps at this rate.
    return "opusenc name=opus audio-type=voice inband-fec=true bitrate=" + std::to_string(kBitrate) +
           " frame-size=" + std::to_string(kFrameMs) + " ! rtpopuspay pt=" + std::to_string(kPayloadType);
}

std::string RtpCaps()
{
    return "application/x-rtp,media=audio,clock-rate=" + std::to_string(kClockRate) +
           ",encoding-name=OPUS,payload=" + std::to_string(kPayloadType);
}

std::string LinkCaps()
{
    return RtpCaps() + ",encoding-params=(string)2";
}

std::string DecoderText()
{
    return "rtpjitterbuffer name=jitter latency=" + std::to_string(kJitterMs) + " drop-on-latency=true ! " +
           DepayloaderText();
}

std::string DepayloaderText()
{
    // A lost packet is rebuilt from the next one's redundancy where it
    // has some, else concealed.
    return "rtpopusdepay ! opusdec name=decoder plc=true use-inband-fec=true";
}

}  // namespace velqo::rtcsdk::audio_rtp
