#pragma once

#include <cstdint>

namespace velqo::rtcsdk {

// What the receivers' reports said in one interval (the worst of them) and
// what we sent meanwhile.
struct RateReport {
    bool reported = false;     // no report: nothing is known, nothing changes
    double fraction_lost = 0;  // 0 to 1
    double round_trip_s = 0;   // 0: unknown
    int64_t sent_bps = 0;      // what left here in the interval (0: unknown)
    int64_t received_bps = 0;  // what reached the receiver (0: unknown)
    // How much longer than on the path's best the receiver's packets
    // travelled (a queue on the way).
    double queue_delay_s = 0;
};

// The video encoder's target bitrate from the receivers' reports, once an
// interval: loss above 8 % cuts it by half the loss; a queue on the way
// (packets a tenth of a second slower than on the path's best, or a round
// trip grown well past the shortest seen) cuts it by a sixth and at least
// to a little under what the receiver really got, so the queue drains. A
// clean interval raises it by 8 % (at least 20 kb/s) up to the maximum,
// but not far above what really arrived (or, without a receive rate, what
// was sent). Between those it holds, so a link of 1 Mb/s with some loss
// settles below its capacity instead of swinging.
class VideoRateController {
public:
    static constexpr int kMinBps = 100000;

    explicit VideoRateController(int max_bps, int start_bps = 0);

    // The new target, in bits a second.
    int Update(const RateReport& report);
    int Target() const { return target_; }

private:
    bool Queueing(const RateReport& report);

    int max_bps_;
    int target_;
    double shortest_round_trip_s_ = 0;
};

}  // namespace velqo::rtcsdk
