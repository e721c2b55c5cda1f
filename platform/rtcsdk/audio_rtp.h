#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How a call's audio travels: Opus in RTP, mono at 48 kHz. The engine's
// pipelines and the benchmark's bare pair are built from these texts, so
// both run with the same settings.
namespace velqo::rtcsdk::audio_rtp {

constexpr int kPayloadType = 96;
constexpr int kClockRate = 48000;
constexpr int kBitrate = 32000;
// Where the way has no room for video: speech still clear.
constexpr int kNarrowBitrate = 16000;
// Where it has none even for the lowest step: the sound and its packets'
// headers are most of what it carries, and a queue on it drains only
// through what they leave.
constexpr int kLeastBitrate = 8000;
// There, each packet's headers cost about as much as its sound: longer
// packets leave more of the way to drain a queue through.
constexpr int kLeastFrameMs = 60;
// 40 ms a packet: half the wake-ups of 20 ms on both sides, for 20 ms
// more delay.
constexpr int kFrameMs = 40;
// What the receiver holds back to even out the network's jitter.
constexpr int kJitterMs = 60;
// The most sound the receiver's decoder and speaker may hold behind its
// jitter buffer before the oldest is given up.
constexpr int kHandOnMs = 250;

// Raw microphone audio to RTP packets (ends in the payloader).
std::string EncoderText();
// The RTP caps a receiver's source carries.
std::string RtpCaps();
// The caps webrtcbin takes for it: SDP names Opus with two channels
// whatever is sent.
std::string LinkCaps();
// RTP packets to raw audio (starts at the jitter buffer, ends in the decoder).
std::string DecoderText();
// The same after a jitter buffer of someone else's (webrtcbin's).
std::string DepayloaderText();
// The sound an RTP packet of Opus carries, in clock units (0: not known):
// from its payload's first byte (the frames' length and count).
uint32_t PacketSamples(const uint8_t* rtp, size_t size);

}  // namespace velqo::rtcsdk::audio_rtp
