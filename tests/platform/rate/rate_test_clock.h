#pragma once

#include "platform/rtcsdk/video_rate_controller.h"

#include <chrono>

namespace velqo::test {

// The rate control on a clock the test moves as the engine's timers would:
// an update every half second, a watch on what comes in every 50 ms, a
// member's word at the moment it comes.
class ClockedController : public rtcsdk::VideoRateController {
public:
    static constexpr std::chrono::milliseconds kUpdateEvery{500};
    static constexpr std::chrono::milliseconds kWatchEvery{kInboundWatchMs};

    using VideoRateController::VideoRateController;

    int Update(const rtcsdk::RateReport& report)
    {
        now_ += kUpdateEvery;
        last_ = VideoRateController::Update(report, now_);
        return last_.target_bps;
    }
    // Whether what came in grew steeply or signed a narrowed way.
    bool WatchInbound(const rtcsdk::InboundMoment& moment)
    {
        now_ += kWatchEvery;
        last_ = VideoRateController::WatchInbound(moment, now_);
        return last_.inbound_grew;
    }
    // The sound that comes in queued this long, the picture at this rate.
    bool WatchInbound(double queue_s, int64_t picture_bps, double overdue_s = 0)
    {
        rtcsdk::InboundMoment moment;
        moment.queue_s = moment.newest_queue_s = queue_s;
        moment.picture_bps = moment.picture_recent_bps = picture_bps;
        moment.overdue_s = overdue_s;
        return WatchInbound(moment);
    }
    Change Told(const ToldWay& word)
    {
        last_ = VideoRateController::Told(word, now_);
        return last_.change;
    }
    // The decision on the last input.
    const Decision& Last() const { return last_; }
    void Wait(std::chrono::milliseconds span) { now_ += span; }
    rtcsdk::RateTime Now() const { return now_; }

private:
    // Not the clock's zero: the units take that for "never".
    rtcsdk::RateTime now_ = rtcsdk::RateTime{} + std::chrono::hours(1);
    Decision last_ = Standing();
};

}  // namespace velqo::test
