#pragma once

#include <chrono>
#include <cstdint>

namespace velqo::rtcsdk {

// The rate control's clock: every unit is handed the moment of each input
// and keeps its windows as durations.
using RateClock = std::chrono::steady_clock;
using RateTime = RateClock::time_point;
using std::chrono::milliseconds;

// What the receivers' reports said in one interval (the worst of them) and
// what we sent meanwhile.
struct RateReport {
    bool reported = false;     // no report: nothing is known, nothing changes
    double fraction_lost = 0;  // 0 to 1
    double round_trip_s = 0;   // 0: unknown
    int64_t sent_bps = 0;      // what left here in the interval (0: unknown)
    // What reached the receiver, by its own report of this interval (0: no
    // such report came: nothing says the way is clear).
    int64_t received_bps = 0;
    // How much longer than on the path's best the receiver's packets
    // travelled (a queue on the way).
    double queue_delay_s = 0;
    // No receiver report came since the last update: the round trip (0
    // here) is still the last one's.
    bool round_trip_unchanged = false;
};

// What the other side's receiver reports say of what we send, for one
// kind of media.
struct SendReport {
    double fraction_lost = 0;  // 0 to 1, of the last report
    double round_trip_s = 0;
    // Which receiver report the round trip is of (its stamps): the same
    // report is read again until the next comes.
    uint64_t round_trip_mark = 0;
    double jitter_s = 0;
    bool reported = false;  // a receiver report has come
    // From the peer's own reports only (0: unknown): what reached it, and
    // how much longer than on the path's best its packets travelled.
    int64_t received_bps = 0;
    double queue_delay_s = 0;
    // The share the peer lost of it, after retransmissions, and when that
    // report of the peer's came (none: the epoch).
    double peer_fraction_lost = 0;
    std::chrono::steady_clock::time_point peer_report_at;
};

// What came in from one member a moment ago, read between reports: its
// sound and its picture.
struct InboundMoment {
    double queue_s = -1;             // the sound's last few packets' (-1: none came a moment ago)
    double newest_queue_s = -1;      // the newest one's alone
    double overdue_s = 0;            // how long its next sound is overdue
    double silent_s = -1;            // since its newest sound came (-1: none came yet)
    int64_t picture_bps = 0;         // over 0.3 s (0: unknown)
    int64_t picture_recent_bps = 0;  // over the last 0.1 s
    double picture_silent_s = -1;    // since its newest picture packet came
    double picture_queue_s = -1;     // as newest_queue_s, of the picture
};

// How the picture is sent at a target: its size and frame rate divided, or
// not at all. The frame rate is kept longest: fewer pixels first.
struct VideoStep {
    int size_divisor = 1;
    int rate_divisor = 1;
    bool paused = false;

    bool operator==(const VideoStep& other) const
    {
        return size_divisor == other.size_divisor && rate_divisor == other.rate_divisor &&
               paused == other.paused;
    }
    bool operator!=(const VideoStep& other) const { return !(*this == other); }
};

// The video's rates that matter across the units.
struct VideoRates {
    static constexpr int kFullSizeBps = 100000;
    static constexpr int kFullRateBps = 50000;
    static constexpr int kMinBps = 30000;
    // What came through a way that filled, below which the lowest step has
    // no room on it: a picture that comes back starts with a key frame
    // several frames long, and the encoder overshoots its target a while.
    static constexpr int kRoomForLowestBps = 2 * kMinBps;
};

// What comes in, as the watches read it between reports.
struct WayIn {
    // How often the engine reads it while the watches are quick.
    static constexpr int kWatchMs = 50;
    // A queue on what comes in this much longer (one way) than within the
    // span before: what comes in queued only a third as long as what went
    // in last, so the queue on the way in is three times as long already.
    // A queue this long stands.
    static constexpr double kSteepS = 0.15;
    // Sound that came this much later than within the span before already
    // waited in a queue (a way's own jitter is far less).
    static constexpr double kQueuedS = 0.04;
    // The second after our sign of a narrowed way: within it the sign may
    // be taken back, and what comes of the picture tells the room; the
    // picture's rate in the second before it is what it narrowed from.
    static constexpr milliseconds kSignSecond{1000};
};

}  // namespace velqo::rtcsdk
