#pragma once

#include <chrono>
#include <optional>

namespace velqo::rtcsdk {

// Whether the process waited for the processor a moment ago (a busy
// machine): a watch that ran kLate or more after it was due says so. What
// came meanwhile was read late and all at once, as a queue on the way
// would bring it, so for kSpan after such a watch what comes says nothing
// of the way.
class ProcessorWait {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLate{30};
    static constexpr std::chrono::milliseconds kSpan{500};

    // A watch due at `due` ran at `now`.
    void Watched(Clock::time_point due, Clock::time_point now);
    bool Waited(Clock::time_point now) const;
    // A new call.
    void Forget() { late_at_.reset(); }

private:
    std::optional<Clock::time_point> late_at_;
};

}  // namespace velqo::rtcsdk
