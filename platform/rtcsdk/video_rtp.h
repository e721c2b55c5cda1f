#pragma once

#include <string>

// How a call's video travels: VP8 in RTP. The engine's pipelines and the
// benchmark's bare pair are built from these texts, so both run with the
// same settings.
namespace velqo::rtcsdk::video_rtp {

constexpr int kPayloadType = 97;
constexpr int kClockRate = 90000;
constexpr int kBitrate = 800000;
// There is no feedback to ask for a key frame: one comes every second at
// 15 frames per second, so a receiver that starts late or lost one sees
// pictures again soon.
constexpr int kKeyFrameDistance = 15;
constexpr int kJitterMs = 50;
constexpr int kMtu = 1200;

// Raw frames to RTP packets (ends in the payloader).
std::string EncoderText();
// The RTP caps a receiver's source carries.
std::string RtpCaps();
// RTP packets to raw frames (starts at the jitter buffer, ends in the decoder);
// a loss sends a key frame request upstream.
std::string DecoderText();
// The same after a jitter buffer of someone else's (webrtcbin's).
std::string DepayloaderText();

}  // namespace velqo::rtcsdk::video_rtp
