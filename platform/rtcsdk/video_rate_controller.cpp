#include "platform/rtcsdk/video_rate_controller.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

// Below this a random loss is borne; above, fewer packets a frame lose
// fewer pictures.
constexpr double kHeavyLoss = 0.08;
constexpr double kCleanLoss = 0.02;
// Above the shortest round trip by this much, a queue is building.
constexpr double kQueueingS = 0.15;
// One way, the receiver sees it sooner and without the other direction.
constexpr double kOneWayQueueingS = 0.1;
constexpr double kGrowth = 1.08;
constexpr int kMinStepBps = 20000;
// How far above the rate actually received (or sent) the target may climb.
constexpr double kHeadroom = 1.5;
// Congested, the target goes a little under what got through.
constexpr double kDrain = 0.9;

}  // namespace

VideoRateController::VideoRateController(int max_bps, int start_bps)
    : max_bps_(std::max(max_bps, kMinBps)), target_(start_bps > 0 ? start_bps : max_bps_)
{
    target_ = std::clamp(target_, kMinBps, max_bps_);
}

bool VideoRateController::Queueing(const RateReport& report)
{
    if (report.round_trip_s > 0 &&
        (shortest_round_trip_s_ <= 0 || report.round_trip_s < shortest_round_trip_s_))
        shortest_round_trip_s_ = report.round_trip_s;
    return report.queue_delay_s > kOneWayQueueingS ||
           (report.round_trip_s > 0 && report.round_trip_s > shortest_round_trip_s_ + kQueueingS);
}

int VideoRateController::Update(const RateReport& report)
{
    if (!report.reported)
        return target_;
    const bool queueing = Queueing(report);
    const bool heavy_loss = report.fraction_lost > kHeavyLoss;
    double target = target_;
    if (heavy_loss) {
        target *= 1.0 - 0.5 * std::min(report.fraction_lost, 1.0);
    } else if (queueing) {
        target *= 5.0 / 6.0;
    } else if (report.fraction_lost < kCleanLoss) {
        target = std::max(target * kGrowth, target + kMinStepBps);
        const int64_t basis = report.received_bps > 0 ? report.received_bps : report.sent_bps;
        if (basis > 0)
            target = std::min(target, std::max(static_cast<double>(target_), basis * kHeadroom));
    }
    // Loss alone may be the line's, not ours to drain.
    if (queueing && report.received_bps > 0)
        target = std::min(target, report.received_bps * kDrain);
    target_ = std::clamp(static_cast<int>(target), kMinBps, max_bps_);
    return target_;
}

}  // namespace velqo::rtcsdk
