// Receiver packets come from a USB device: any bytes, scaled into any target
// the client sets. Input: mode (1 byte), width and height (4 bytes each,
// little-endian), the state reported last (1 byte), then the packet.
#include "inkboard/pen_packet.h"
#include "inkboard/pen_scale.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::int32_t ReadInt(const std::uint8_t* data)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | data[i];
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHeader = 10;
    if (size < kHeader)
        return 0;
    const int mode = static_cast<std::int8_t>(data[0]);
    const int width = ReadInt(data + 1);
    const int height = ReadInt(data + 5);
    const int last_state = data[9];
    // The driver takes no target without area.
    if (width <= 0 || height <= 0)
        return 0;
    unsigned char packet[62] = {};
    std::memcpy(packet, data + kHeader, std::min<std::size_t>(size - kHeader, sizeof(packet)));

    const int state = velqo::PacketState(packet, last_state);
    if (state < 0 || state > 12)
        std::abort();
    velqo::pen_info sample;
    if (!velqo::DecodePenSample(packet, &sample))
        return 0;
    const float scale = velqo::PenScaleFor(mode, width, height, 1.0f);
    const velqo::pen_info scaled = velqo::ScalePenSample(sample, scale);
    // Scaled by the larger factor, the whole pad fits the target.
    if (mode == 2 && (scaled.x > width || scaled.y > height))
        std::abort();
    return 0;
}
