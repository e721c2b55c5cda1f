#pragma once

#include "platform/rtcsdk/rate/rate_inputs.h"
#include "platform/rtcsdk/rate/report_queue.h"

namespace velqo::rtcsdk {

// The video encoder's target from one report to the next, in an explicit
// phase: it decreases on heavy loss and on a queue, holds while the queue
// it cut for drains, and increases on a clean report: quickly up to a
// little under where the way last filled, there it settles, then feels
// its way past in small steps until the way proves wider.
class VideoTarget {
public:
    enum class Phase { kHold, kIncrease, kDecrease };

    // Heavy loss: above it fewer packets a frame lose fewer pictures.
    static constexpr double kHeavyLoss = 0.08;
    static constexpr double kCleanLoss = 0.02;
    static constexpr double kGrowth = 1.5;
    static constexpr int kMinStepBps = 20000;
    static constexpr double kCautiousGrowth = 1.15;
    static constexpr int kCautiousStepBps = 5000;
    static constexpr double kNearQueue = 0.9;
    // Past the rate where the last queue formed by this much, the way
    // counts as wider again.
    static constexpr double kWiderPast = 1.5;
    // Clean reports after a queue before the target goes near the rate at
    // which it formed again.
    static constexpr int kSettleReports = 5;
    // How far above what really arrived it may climb, unless nearly all
    // that was sent arrived.
    static constexpr double kHeadroom = 1.5;
    static constexpr double kDelivered = 0.8;
    // A cut goes under what got through, the further the longer the
    // queue: what waits must drain within about a second beside the rest.
    static constexpr double kDrain = 0.9;
    static constexpr double kDrainWithinS = 1.0;
    static constexpr double kLongQueueCut = 0.5;
    static constexpr double kQueueCut = 5.0 / 6.0;
    // After a cut, its queue drains: the target holds this long, and a
    // queue must grow by kQueueGrowthS meanwhile to be a new one; after
    // kDrainWait it must also have shrunk by kDrainShrinkS.
    static constexpr milliseconds kHold{2000};
    static constexpr milliseconds kDrainWait{1000};
    static constexpr double kQueueGrowthS = 0.05;
    static constexpr double kDrainShrinkS = 0.05;
    // A queue grown steeply this soon after our step up from the full size
    // is the step's own.
    static constexpr milliseconds kStepShows{4000};
    // No report at all this long: the target drops by a third, again each
    // time the silence lasts as long again.
    static constexpr milliseconds kUnheard{2000};

    VideoTarget(int max_bps, int start_bps);

    int Bps() const { return target_; }
    Phase LastPhase() const { return phase_; }
    // The rate at which the way last filled (0: none known).
    int QueuedAtBps() const { return queued_at_bps_; }
    int CleanSinceQueue() const { return clean_since_queue_; }

    // Each update: true when the reports stopped and the target dropped.
    bool Unheard(const RateReport& report, RateTime now);
    // A report that says the way was clean (or not) over its interval.
    static bool Clean(const RateReport& report);
    void NoteReport(const RateReport& report, const ReportQueue::Reading& reading);

    struct Outcome {
        bool cut = false;
        double sending_bps = 0;  // what the encoder sent, for the cut
    };
    // One report's interval while the video goes.
    Outcome Update(const RateReport& report, const ReportQueue::Reading& reading, RateTime now);
    // What the last cut's queue is, to judge a pause on it.
    bool StepsOwnQueue(double queue_s, RateTime now) const;

    // Set by what else the control learns.
    void Set(int bps);
    void Clamp(int bps);
    void WayFilledAt(int bps);
    void Unsettle() { clean_since_queue_ = 0; }
    void Settled() { clean_since_queue_ = kSettleReports; }
    void EndHold() { cut_at_ = {}; }
    struct Snapshot {
        int target = 0;
        int queued_at_bps = 0;
        int clean_since_queue = 0;
    };
    Snapshot Take() const { return {target_, queued_at_bps_, clean_since_queue_}; }
    void Restore(const Snapshot& snapshot);

private:
    bool Holding(RateTime now) const;
    bool FirstSecondOfCut(RateTime now) const;
    bool Draining(double queue_s, RateTime now) const;
    double DrainShare(const ReportQueue::Reading& reading, RateTime now) const;
    double Grown() const;
    int QueuedAt(const RateReport& report) const;

    int max_bps_;
    int target_;
    Phase phase_ = Phase::kHold;
    int queued_at_bps_ = 0;
    int last_received_bps_ = 0;
    int clean_since_queue_ = 0;
    RateTime cut_at_{};
    double cut_queue_s_ = 0;
    int step_from_bps_ = 0;
    RateTime stepped_at_{};
    bool heard_ = false;
    RateTime heard_at_{};
};

}  // namespace velqo::rtcsdk
