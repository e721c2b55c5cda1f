#include "platform/rtcsdk/rate/video_target.h"

#include <algorithm>

namespace velqo::rtcsdk {

VideoTarget::VideoTarget(int max_bps, int start_bps)
    : max_bps_(std::max(max_bps, VideoRates::kMinBps)), target_(start_bps > 0 ? start_bps : max_bps_)
{
    target_ = std::clamp(target_, VideoRates::kMinBps, max_bps_);
}

// Nothing comes back any more (webrtcbin's reports are gone, and the
// receivers' own are older than they may be): what we send may be what
// stops it. Nothing sent, nothing to report on (the camera is off).
bool VideoTarget::Unheard(const RateReport& report, RateTime now)
{
    if (report.reported) {
        heard_ = true;
        heard_at_ = now;
        return false;
    }
    if (!heard_ || report.sent_bps <= 0 || now - heard_at_ < kUnheard)
        return false;
    heard_at_ = now;
    return true;
}

bool VideoTarget::Clean(const RateReport& report)
{
    return report.received_bps > 0 && report.fraction_lost < kCleanLoss;
}

void VideoTarget::NoteReport(const RateReport& report, const ReportQueue::Reading& reading)
{
    if (!reading.queueing && Clean(report))
        ++clean_since_queue_;
}

bool VideoTarget::Holding(RateTime now) const
{
    return cut_at_ != RateTime{} && now - cut_at_ <= kHold;
}

bool VideoTarget::FirstSecondOfCut(RateTime now) const
{
    return cut_at_ != RateTime{} && now - cut_at_ <= kDrainWait;
}

// Just after a cut the reports still tell of the queue it drains: only a
// queue that grew past the one cut for asks for another cut meanwhile,
// and a second on, one that did not shrink.
bool VideoTarget::Draining(double queue_s, RateTime now) const
{
    if (!Holding(now) || queue_s > cut_queue_s_ + kQueueGrowthS)
        return false;
    return FirstSecondOfCut(now) || queue_s < cut_queue_s_ - kDrainShrinkS;
}

// A queue still growing just after a cut needs another, smaller cut: the
// first did not show yet in the reports.
double VideoTarget::DrainShare(const ReportQueue::Reading& reading, RateTime now) const
{
    if (reading.long_queue && !FirstSecondOfCut(now))
        return kLongQueueCut;
    return std::clamp(1.0 - reading.queue_s / kDrainWithinS, kLongQueueCut, kDrain);
}

// Up to a little under where the last queue formed it is quick; there it
// waits a few clean reports, then feels its way past a small step at a
// time instead of refilling the queue at once.
double VideoTarget::Grown() const
{
    const double quick = std::max(target_ * kGrowth, static_cast<double>(target_ + kMinStepBps));
    if (queued_at_bps_ <= 0 || target_ >= queued_at_bps_ * kWiderPast)
        return quick;
    // Whole bits a second: a target just under it by a fraction must not
    // stay under it for good.
    const int below = static_cast<int>(queued_at_bps_ * kNearQueue);
    if (target_ < below || clean_since_queue_ < kSettleReports)
        return std::max(static_cast<double>(target_), std::min(quick, static_cast<double>(below)));
    return std::max(target_ * kCautiousGrowth, static_cast<double>(target_ + kCautiousStepBps));
}

// What got through as the queue formed; a report that does not say leaves
// what got through last, unless the target is lower.
int VideoTarget::QueuedAt(const RateReport& report) const
{
    if (report.received_bps > 0)
        return static_cast<int>(report.received_bps);
    return last_received_bps_ > 0 ? std::min(last_received_bps_, target_) : target_;
}

VideoTarget::Outcome VideoTarget::Update(const RateReport& report, const ReportQueue::Reading& reading,
                                         RateTime now)
{
    Outcome outcome;
    outcome.cut = reading.queueing && !Draining(reading.queue_s, now);
    double target = target_;
    // A cut starts from what the encoder really sends (a still picture
    // sends less than its target): a cut of the target alone might change
    // nothing on the way.
    outcome.sending_bps = report.sent_bps > 0 ? std::min<double>(target, report.sent_bps) : target;
    phase_ = Phase::kHold;
    if (report.fraction_lost > kHeavyLoss) {
        // Loss without a queue is the line's: fewer bits would not mend
        // it, so it takes the picture no lower than its full size needs.
        target =
            std::max(target * (1.0 - 0.5 * std::min(report.fraction_lost, 1.0)),
                     std::min(static_cast<double>(target_), static_cast<double>(VideoRates::kFullSizeBps)));
        phase_ = Phase::kDecrease;
    } else if (outcome.cut) {
        const bool long_queue = reading.long_queue && !FirstSecondOfCut(now);
        target = outcome.sending_bps * (long_queue ? kLongQueueCut : kQueueCut);
    } else if (!reading.queueing && Clean(report) && !Holding(now)) {
        target = Grown();
        // What was sent got through: the encoder, not the way, keeps the
        // rate low (a still picture, a small one), and the target may grow.
        const bool delivered = report.sent_bps > 0 && report.received_bps >= report.sent_bps * kDelivered;
        if (!delivered)
            target =
                std::min(target, std::max(static_cast<double>(target_), report.received_bps * kHeadroom));
        phase_ = Phase::kIncrease;
    }
    if (outcome.cut) {
        queued_at_bps_ = QueuedAt(report);
        clean_since_queue_ = 0;
        // The sound and the rest share the way, so a long queue only drains
        // in time well under what got through; a receiver that tells of a
        // queue at once does not say what got through: the last report
        // that did stands for it.
        target = std::min(target, queued_at_bps_ * DrainShare(reading, now));
        cut_queue_s_ = reading.queue_s;
        cut_at_ = now;
        phase_ = Phase::kDecrease;
    }
    if (report.received_bps > 0)
        last_received_bps_ = static_cast<int>(report.received_bps);
    const int before = target_;
    target_ = std::clamp(static_cast<int>(target), VideoRates::kMinBps, max_bps_);
    if (target_ > before) {
        step_from_bps_ = before;
        stepped_at_ = now;
    }
    return outcome;
}

// The way carried the rate before the step, from a size the picture keeps
// when cut: a cut drains the step's queue. A queue no sound waits through
// still pauses it.
bool VideoTarget::StepsOwnQueue(double queue_s, RateTime now) const
{
    return stepped_at_ != RateTime{} && now - stepped_at_ <= kStepShows &&
           step_from_bps_ >= VideoRates::kFullSizeBps && queue_s <= ReportQueue::kLostQueueS;
}

void VideoTarget::Set(int bps)
{
    target_ = std::clamp(bps, VideoRates::kMinBps, max_bps_);
}

void VideoTarget::Clamp(int bps)
{
    Set(std::min(target_, bps));
}

void VideoTarget::WayFilledAt(int bps)
{
    queued_at_bps_ = bps;
}

void VideoTarget::Restore(const Snapshot& snapshot)
{
    target_ = snapshot.target;
    queued_at_bps_ = snapshot.queued_at_bps;
    clean_since_queue_ = snapshot.clean_since_queue;
}

}  // namespace velqo::rtcsdk
