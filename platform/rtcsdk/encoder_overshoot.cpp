#include "platform/rtcsdk/encoder_overshoot.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

// Each interval (half a second, with a key frame every other one) moves
// the ratio by this share of its distance to the interval's: over a few
// seconds, not at each key frame.
constexpr double kSmoothing = 0.15;
// What was sent is counted in RTP packets: their headers add about this
// to the encoder's bits, which is no overshoot (the clean way's rate stays).
constexpr double kPacketHeaders = 1.02;
// The most the ask goes under the target: an overshoot far beyond this is
// a burst (the key frames after a loss), not the encoder's habit.
constexpr double kMostCorrection = 1.25;

}  // namespace

void EncoderOvershoot::Sent(int64_t sent_bps)
{
    if (asked_bps_ <= 0 || sent_bps <= 0)
        return;
    ratio_ += (static_cast<double>(sent_bps) / asked_bps_ - ratio_) * kSmoothing;
}

int EncoderOvershoot::Ask(int target_bps)
{
    const double correction = std::clamp(ratio_ / kPacketHeaders, 1.0, kMostCorrection);
    asked_bps_ = std::max(1, static_cast<int>(target_bps / correction));
    return asked_bps_;
}

}  // namespace velqo::rtcsdk
