#pragma once

#include <string>

// How a call's video travels: VP8 in RTP. The engine's pipelines and the
// benchmark's bare pair are built from these texts, so both run with the
// same settings.
namespace velqo::rtcsdk::video_rtp {

constexpr int kPayloadType = 97;
constexpr int kClockRate = 90000;
// What the classroom's 320x180 picture at 15 frames a second can use: VP8
// makes about 450 kb/s of it however much more it is given, and a ceiling
// the encoder never reaches would keep the rate controller from returning
// to it after a congestion.
constexpr int kBitrate = 400000;
// There is no feedback to ask for a key frame: one comes every second at
// 15 frames per second, so a receiver that starts late or lost one sees
// pictures again soon.
constexpr int kKeyFrameDistance = 15;
constexpr int kJitterMs = 50;
// How long a link waits for a lost video packet to be sent again before
// it gives it up (the pictures after it then wait for a key frame).
constexpr int kRepairWaitMs = 500;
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
