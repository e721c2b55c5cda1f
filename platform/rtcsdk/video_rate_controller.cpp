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
constexpr double kGrowth = 1.08;
constexpr int kMinStepBps = 20000;
// How far above the rate actually sent the target may climb.
constexpr double kHeadroom = 1.5;

}  // namespace

VideoRateController::VideoRateController(int max_bps, int start_bps)
    : max_bps_(std::max(max_bps, kMinBps)), target_(start_bps > 0 ? start_bps : max_bps_)
{
    target_ = std::clamp(target_, kMinBps, max_bps_);
}

int VideoRateController::Update(const RateReport& report)
{
    if (!report.reported)
        return target_;
    if (report.round_trip_s > 0 &&
        (shortest_round_trip_s_ <= 0 || report.round_trip_s < shortest_round_trip_s_))
        shortest_round_trip_s_ = report.round_trip_s;
    const bool queueing =
        report.round_trip_s > 0 && report.round_trip_s > shortest_round_trip_s_ + kQueueingS;
    double target = target_;
    if (report.fraction_lost > kHeavyLoss) {
        target *= 1.0 - 0.5 * std::min(report.fraction_lost, 1.0);
    } else if (queueing) {
        target *= 5.0 / 6.0;
    } else if (report.fraction_lost < kCleanLoss) {
        target = std::max(target * kGrowth, target + kMinStepBps);
        if (report.sent_bps > 0)
            target = std::min(target, std::max(static_cast<double>(target_), report.sent_bps * kHeadroom));
    }
    target_ = std::clamp(static_cast<int>(target), kMinBps, max_bps_);
    return target_;
}

}  // namespace velqo::rtcsdk
