#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace velqo::rtcsdk {

// How much of a link its control packets (the receivers' reports, requests
// to send a packet again) may take, from what the peer's packets met on the
// way. On a clean way RTP's usual share with regular reports at least a
// fifth of a second apart, or a second apart while the call is calm (no
// video either way and nothing amiss for a while: no queue a video would
// make to be seen early). Where packets are lost without a queue, more and
// without that floor, so requests to send one again leave within the jitter
// buffer's wait. A queue (the round trip well above its shortest) says the
// way is narrow: its loss is the full queue's, and the reports then come a
// second apart, as long as a queue was seen within the last few seconds (a
// queue that drained leaves its loss counted in the next sample).
class FeedbackPace {
public:
    using Clock = std::chrono::steady_clock;
    struct Pace {
        double share = 0;             // of the session's bandwidth
        int64_t min_interval_ns = 0;  // between regular reports (0: none)

        bool operator==(const Pace& other) const
        {
            return share == other.share && min_interval_ns == other.min_interval_ns;
        }
    };

    static constexpr double kShare = 0.05;
    static constexpr double kLossyShare = 0.25;
    static constexpr int64_t kIntervalNs = 200'000'000;
    static constexpr int64_t kCalmIntervalNs = 1'000'000'000;
    static constexpr int64_t kNarrowIntervalNs = 1'000'000'000;

    // The totals of the peer's packets that came and that the way lost
    // (before any was sent again) and the latest round trip (0: unknown);
    // a new pace when it changes.
    std::optional<Pace> Follow(uint64_t came, uint64_t lost, double round_trip_s, Clock::time_point now);
    // Whether the call is calm (see above); a new pace when it changes.
    std::optional<Pace> SetCalm(bool calm);
    static Pace Initial() { return {kShare, kIntervalNs}; }
    Pace Current() const { return pace_; }
    // What comes in was seen queueing on the way (the round trip of the
    // reports may not show it: they may not come through the queue).
    void NoteQueue(Clock::time_point now) { queued_at_ = now; }
    // A queue this long (one way) on what comes in.
    static constexpr double kQueuedS = 0.1;
    // The way showed loss or a queue at the last look.
    bool Troubled() const { return way_ != Way::kClean; }

private:
    enum class Way { kClean, kLossy, kNarrow };
    std::optional<Pace> Apply();

    uint64_t came_ = 0;
    uint64_t lost_ = 0;
    double shortest_round_trip_s_ = 0;
    std::optional<Clock::time_point> queued_at_;
    Way way_ = Way::kClean;
    double lossy_share_ = kLossyShare;
    bool calm_ = false;
    Pace pace_ = Initial();
};

}  // namespace velqo::rtcsdk
