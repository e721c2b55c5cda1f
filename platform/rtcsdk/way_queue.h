#pragma once

#include <chrono>
#include <optional>

namespace velqo::rtcsdk {

// Whether a queue stands on the way of this machine's call: one was
// measured (the sound that comes in, or a member's word on what we send,
// held up by kQueuedS or more) within the last kMemory. Loss and a way
// gone silent are not a queue: nothing says their packets wait. The
// threshold is low so that a queue filling under a video is known before
// a broker link's first resend, 0.2 s after a message left.
class WayQueue {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kMemory{3};
    static constexpr double kQueuedS = 0.05;

    // A queue measured just now (seconds; negative: none known).
    void Measured(double queue_s, Clock::time_point now);
    bool Stands(Clock::time_point now) const;
    // A new call.
    void Forget() { seen_at_.reset(); }

private:
    std::optional<Clock::time_point> seen_at_;
};

}  // namespace velqo::rtcsdk
