#include "platform/rtcsdk/key_frame_pace.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

// A frame and a half at the full rate: requests closer together are one.
constexpr std::chrono::milliseconds kSameRequest{100};

}  // namespace

void KeyFramePace::Made(size_t bytes, Clock::time_point at)
{
    made_bytes_ = bytes;
    made_at_ = at;
}

bool KeyFramePace::Answer(Clock::time_point now, int target_bps)
{
    if (answered_at_ != Clock::time_point{} && now - answered_at_ < kSameRequest)
        return false;
    if (made_bytes_ > 0 && target_bps > 0) {
        const auto crossing = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(made_bytes_) * 8.0 / target_bps));
        if (now - made_at_ < std::min<Clock::duration>(crossing + kSameRequest, kLongestWait))
            return false;
    }
    answered_at_ = now;
    return true;
}

}  // namespace velqo::rtcsdk
