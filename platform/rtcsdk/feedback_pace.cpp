#include "platform/rtcsdk/feedback_pace.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

// A loss counts once this many packets came (or should have) since the last.
constexpr uint64_t kLossSample = 50;
// A queue seen this recently still makes the way narrow.
constexpr std::chrono::seconds kQueueMemory{10};

}  // namespace

std::optional<FeedbackPace::Pace> FeedbackPace::Follow(uint64_t came, uint64_t lost, double round_trip_s,
                                                       Clock::time_point now)
{
    if (round_trip_s > 0 && (shortest_round_trip_s_ <= 0 || round_trip_s < shortest_round_trip_s_))
        shortest_round_trip_s_ = round_trip_s;
    // A round trip this much above the shortest: a queue on the way.
    if (round_trip_s > shortest_round_trip_s_ + kQueuedS)
        queued_at_ = now;
    const bool narrow = queued_at_ && now - *queued_at_ < kQueueMemory;
    if (came < came_ || lost < lost_) {
        came_ = came;
        lost_ = lost;
        return std::nullopt;
    }
    const uint64_t expected = (came - came_) + (lost - lost_);
    if (narrow) {
        way_ = Way::kNarrow;
    } else if (expected >= kLossSample) {
        const double loss = static_cast<double>(lost - lost_) / static_cast<double>(expected);
        lossy_share_ = std::clamp(kShare + 2 * loss, kShare, kLossyShare);
        way_ = lossy_share_ > kShare ? Way::kLossy : Way::kClean;
    }
    if (expected >= kLossSample) {
        came_ = came;
        lost_ = lost;
    }
    return Apply();
}

std::optional<FeedbackPace::Pace> FeedbackPace::SetCalm(bool calm)
{
    calm_ = calm;
    return Apply();
}

std::optional<FeedbackPace::Pace> FeedbackPace::Apply()
{
    Pace pace;
    switch (way_) {
        case Way::kNarrow:
            pace = {kShare, kNarrowIntervalNs};
            break;
        case Way::kLossy:
            pace = {lossy_share_, 0};
            break;
        case Way::kClean:
            pace = {kShare, calm_ ? kCalmIntervalNs : kIntervalNs};
            break;
    }
    if (pace == pace_)
        return std::nullopt;
    pace_ = pace;
    return pace;
}

}  // namespace velqo::rtcsdk
