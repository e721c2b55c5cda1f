// RTP packets for tests that feed a media channel or a reception count by
// hand.
#pragma once

#include <cstdint>
#include <vector>

namespace velqo::test {

// A bare 12-byte header: version 2, payload type 96, time stamp 0.
inline std::vector<uint8_t> Rtp(uint16_t sequence, uint32_t source = 7)
{
    return {0x80,
            96,
            static_cast<uint8_t>(sequence >> 8),
            static_cast<uint8_t>(sequence),
            0,
            0,
            0,
            0,
            static_cast<uint8_t>(source >> 24),
            static_cast<uint8_t>(source >> 16),
            static_cast<uint8_t>(source >> 8),
            static_cast<uint8_t>(source)};
}

}  // namespace velqo::test
