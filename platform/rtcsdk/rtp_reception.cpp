#include "platform/rtcsdk/rtp_reception.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

constexpr size_t kHeaderSize = 12;
constexpr uint8_t kVersion2 = 0x80;

}  // namespace

int RtpReception::Window::LostPercent() const
{
    if (expected == 0 || received >= expected)
        return 0;
    return static_cast<int>((expected - received) * 100ULL / expected);
}

bool RtpReception::Count(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize || (data[0] & 0xC0) != kVersion2)
        return false;
    const uint16_t sequence = static_cast<uint16_t>(data[2] << 8 | data[3]);
    const uint32_t source = static_cast<uint32_t>(data[8]) << 24 | static_cast<uint32_t>(data[9]) << 16 |
                            static_cast<uint32_t>(data[10]) << 8 | data[11];
    if (started_ && source != source_)
        EndSource();
    if (!started_) {
        started_ = true;
        source_ = source;
        highest_ = window_start_ = sequence;
    } else {
        // Ahead of the highest by less than half the number space: newer.
        const auto ahead =
            static_cast<int16_t>(static_cast<uint16_t>(sequence - static_cast<uint16_t>(highest_)));
        if (ahead > 0)
            highest_ += static_cast<uint64_t>(ahead);
    }
    ++received_;
    return true;
}

void RtpReception::EndSource()
{
    const Window window = Take();
    ended_expected_ += window.expected;
    ended_received_ += window.received;
    started_ = false;
}

RtpReception::Window RtpReception::Take()
{
    Window window;
    window.expected = ended_expected_;
    window.received = ended_received_;
    ended_expected_ = ended_received_ = 0;
    if (!started_)
        return window;
    const auto expected = static_cast<uint32_t>(highest_ + 1 - window_start_);
    window.expected += expected;
    window.received += std::min(received_, expected);
    window_start_ = highest_ + 1;
    received_ = 0;
    return window;
}

}  // namespace velqo::rtcsdk
