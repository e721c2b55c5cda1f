#pragma once

#include <cstdint>

// The fields of an RTP packet's fixed header (network byte order), read
// where a packet is known to hold its 12 bytes.
namespace velqo::rtcsdk::rtp_header {

constexpr unsigned kSize = 12;

inline uint16_t Sequence(const uint8_t* rtp)
{
    return static_cast<uint16_t>(rtp[2] << 8 | rtp[3]);
}

inline uint32_t Timestamp(const uint8_t* rtp)
{
    return uint32_t{rtp[4]} << 24 | uint32_t{rtp[5]} << 16 | uint32_t{rtp[6]} << 8 | rtp[7];
}

inline uint32_t Source(const uint8_t* rtp)
{
    return uint32_t{rtp[8]} << 24 | uint32_t{rtp[9]} << 16 | uint32_t{rtp[10]} << 8 | rtp[11];
}

}  // namespace velqo::rtcsdk::rtp_header
