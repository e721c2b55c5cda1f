#pragma once

#include "platform/rtcsdk/video_rate_controller.h"

#include <chrono>
#include <deque>
#include <functional>
#include <random>
#include <vector>

namespace velqo::test {

// One way of a home's link on a simulated clock: a queue served at the
// way's rate (a token bucket's steady state), of a size past which it
// drops, a base delay, and random loss.
struct WayShape {
    int rate_bps = 0;  // 0: no limit
    double loss = 0;
    int queue_bytes = 64000;
    std::chrono::milliseconds base_delay{10};
};

class ModelWay {
public:
    void Shape(const WayShape& shape) { shape_ = shape; }
    const WayShape& Shape() const { return shape_; }
    // When a packet sent now arrives (the clock's zero: it is lost).
    rtcsdk::RateTime Send(int bytes, rtcsdk::RateTime now, std::mt19937& random);
    // How long a packet sent now waits in the queue.
    std::chrono::nanoseconds Queue(rtcsdk::RateTime now) const;

private:
    WayShape shape_;
    rtcsdk::RateTime free_at_{};
};

// A call between two members over member 0's home link, both ways shaped
// alike, each member's video driven by a rate control of its own as the
// engine drives it: an update with the other's newest report every half
// second, a watch on the other's sound every 50 ms. The reports and the
// sound wait in the queues like all else. Members' words are left out:
// what is modelled is the control's own reading of the way.
class LinkModel {
public:
    static constexpr int kMaxBps = 400000;

    LinkModel();
    // Both ways of member 0's link.
    void Shape(const WayShape& shape);
    void ShapeUp(const WayShape& shape) { up_.Shape(shape); }
    void RunFor(std::chrono::milliseconds span);
    // Both members stand still this long (a laptop's sleep, a stopped
    // program): nothing is sent, read or updated.
    void Sleep(std::chrono::milliseconds span);
    // The way's reports are lost this long, then the path's delay changes.
    void ChangeAddress(std::chrono::milliseconds gap, std::chrono::milliseconds base_delay);

    struct Figures {
        double sound_in_time = 0;  // share of member 0's and 1's sound within 0.3 s, each way's worse
        double paused_share = 0;   // member 0's video, of the time run
        int target_bps[2] = {0, 0};
        double sound_delay_p95_s = 0;  // both ways
    };
    // Since the last call.
    Figures Take();
    int Target(int member) const { return members_[member].decision.target_bps; }
    bool Paused(int member) const { return members_[member].decision.Paused(); }
    rtcsdk::RateTime Now() const { return now_; }

private:
    struct Arrival {
        rtcsdk::RateTime at;
        rtcsdk::RateTime sent;
        int bytes;
        bool sound;
    };
    struct OnTheWay {
        rtcsdk::RateTime arrives;
        rtcsdk::RateReport report;
        rtcsdk::RateTime covers;  // the newest packet it speaks of left then
    };
    struct Member {
        rtcsdk::VideoRateController control{kMaxBps};
        // Its last decision, which the member acts on as the engine does.
        rtcsdk::VideoRateController::Decision decision = control.Standing();
        // What comes in to this member, on its way.
        std::deque<Arrival> coming;
        std::vector<Arrival> arrived;  // the last second's
        int64_t sent_bytes = 0;        // video, this interval
        int64_t received_bytes = 0;    // of the other's video, this interval
        int lost = 0, packets = 0;     // of the other's, this interval
        // The other's newest video and sound packets: their extra delay,
        // and when they left.
        double video_queue_s = 0, sound_queue_s = 0;
        rtcsdk::RateTime video_sent{}, sound_sent{};
        std::deque<OnTheWay> reports;  // on their way to this member
        rtcsdk::RateReport latest;     // the newest come, not yet used
        bool fresh = false;
        bool heard = false;  // a report came once
        double frame_credit = 0;
        // A member's words on the queue on what it sends us, on their way
        // to it, and when this member last told one.
        std::deque<std::pair<rtcsdk::RateTime, rtcsdk::VideoRateController::ToldWay>> words;
        rtcsdk::RateTime told_at{};
    };

    ModelWay& WayTo(int member) { return member == 0 ? down_ : up_; }
    void Tick();
    void SendVideo(int member);
    void SendSound(int member);
    void Deliver(int member);
    void SendReport(int member);
    void Update(int member);
    void Watch(int member);
    void Tell(int member, const rtcsdk::InboundMoment& moment);
    void Hear(int member);

    std::mt19937 random_{7};
    rtcsdk::RateTime now_ = rtcsdk::RateTime{} + std::chrono::hours(1);
    ModelWay up_, down_;  // member 0's way up (to member 1), and down
    Member members_[2];
    std::chrono::milliseconds since_update_{0}, since_report_{0}, since_watch_{0}, since_sound_{0};
    bool reports_lost_ = false;
    rtcsdk::RateTime still_until_{};
    rtcsdk::RateTime reports_back_at_{};
    // Figures since the last Take.
    int sounds_[2] = {0, 0}, sounds_in_time_[2] = {0, 0};
    std::vector<double> sound_delays_;
    int64_t ticks_ = 0, paused_ticks_ = 0;
};

}  // namespace velqo::test
