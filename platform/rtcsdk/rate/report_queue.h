#pragma once

#include "platform/rtcsdk/rate/rate_inputs.h"

namespace velqo::rtcsdk {

// The queue on our way out as our own reports tell it. The receiver's
// one-way measure counts as it stands; a round trip counts past the
// shortest seen, less what the sound coming in queued meanwhile (the
// report came back through that queue), and not at all where it may be
// the member's way to us alone.
class ReportQueue {
public:
    // Above the shortest round trip by this much, a queue is building.
    static constexpr double kQueueingS = 0.15;
    // One way, the receiver sees it sooner and without the other direction.
    static constexpr double kOneWayQueueingS = 0.1;
    // This much longer (one way) than an update before: what we send is
    // far more than the way carries, and by the time the reports tell of
    // it (they wait in the queues both ways) it is full.
    static constexpr double kSteepRiseS = 0.2;
    // Long enough (one way) to hold the sound back past its jitter buffer.
    static constexpr double kLongQueueS = 0.4;
    // Long enough to lose the sound and hold up all else on the way.
    static constexpr double kLostQueueS = 0.45;

    struct Reading {
        bool queueing = false;
        double queue_s = 0;  // one way
        bool steep = false;
        bool long_queue = false;
        bool lost = false;
        bool one_way = false;  // the receiver's own measure shows it
    };

    // At each watch: the queue the member's sound came in with (negative:
    // none came).
    void WatchedWayIn(double queue_s);
    // Once an update, on every report: the round trip kept where it may be
    // ours (round_trip_ours false: the member's way to us may hold it).
    RateReport Ours(const RateReport& report, bool round_trip_ours);
    // What a report that came says of our way.
    Reading Read(const RateReport& report);
    double QueueSeconds(const RateReport& report) const;

private:
    double shortest_round_trip_s_ = 0;
    double last_queue_s_ = -1;  // the update before's (-1: unknown)
    double way_in_s_ = -1;      // the least since the last update (-1: no watch)
};

}  // namespace velqo::rtcsdk
