#pragma once

#include "platform/rtcsdk/rate/rate_inputs.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace velqo::rtcsdk {

// The worst of the peers' fresh reports on one kind of what we send. A
// peer's own report counts once: the same one seen again says nothing of
// the new interval. So does the round trip of a receiver report: read
// again until the next comes, it would count a queue long gone (the
// member's way to us, queued as that report crossed it, paused a try of
// our video once the way had cleared).
class FreshReports {
public:
    // since_still_s: since this process last stood still (HUGE_VAL: never);
    // a round trip longer than that was timed across the stop.
    RateReport Worst(const std::string& kind, const std::map<uint32_t, SendReport>& reports,
                     double since_still_s);
    void Forget();

private:
    // The latest of each peer's own reports (by uid and kind) taken in.
    std::map<std::pair<uint32_t, std::string>, RateTime> peer_reports_used_;
    // The receiver report (its stamps) whose round trip was last taken in.
    std::map<std::pair<uint32_t, std::string>, uint64_t> round_trips_used_;
};

}  // namespace velqo::rtcsdk
