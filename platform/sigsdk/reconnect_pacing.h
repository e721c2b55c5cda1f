#pragma once

#include <chrono>

namespace velqo::sigsdk {

// When a broker link that is not connected tries again: a back-off in whole
// seconds from the first delay (at least one), doubling up to the longest
// (or the first, when that is longer). While the session's grace runs no
// wait is longer than grace_max, so a broker back a moment before the grace
// ends is still found within it.
class ReconnectPacing {
public:
    ReconnectPacing(unsigned first_s, unsigned max_s, std::chrono::milliseconds grace_max);

    // The delay a link starts its tries with.
    unsigned First() const { return first_s_; }
    // How long to wait before the try at delay_s.
    std::chrono::milliseconds Wait(unsigned delay_s, bool grace_running) const;
    // The delay of the try after the one at delay_s.
    unsigned Next(unsigned delay_s) const;

private:
    unsigned first_s_;
    unsigned max_s_;
    std::chrono::milliseconds grace_max_;
};

}  // namespace velqo::sigsdk
