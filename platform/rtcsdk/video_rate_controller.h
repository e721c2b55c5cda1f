#pragma once

#include "platform/rtcsdk/rate/inbound_judge.h"
#include "platform/rtcsdk/rate/rate_inputs.h"
#include "platform/rtcsdk/rate/report_queue.h"
#include "platform/rtcsdk/rate/video_pause.h"
#include "platform/rtcsdk/rate/video_target.h"
#include "platform/rtcsdk/rate/way_room.h"

#include <cstdint>

namespace velqo::rtcsdk {

// The video's rate control: it composes the units under rate/ (the queue
// read from our reports, the target's phase, the pause and its reason, the
// room on the way, the judgement of what comes in: a sign of a narrowed
// way, a queue grown steeply) and answers each input with the target, the
// step and why it paused. Every input carries its moment: the windows are durations. The
// rules, their triggers and their reasons are tabled in rate/RULES.md.
class VideoRateController {
public:
    static constexpr int kFullSizeBps = VideoRates::kFullSizeBps;
    static constexpr int kFullRateBps = VideoRates::kFullRateBps;
    static constexpr int kMinBps = VideoRates::kMinBps;
    static constexpr int kRoomForLowestBps = VideoRates::kRoomForLowestBps;
    static constexpr int kCleanToResume = VideoPause::kCleanToResume;
    static constexpr int kMaxCleanToResume = VideoPause::kMaxCleanToResume;
    static constexpr int kNoRoomCleanToResume = VideoPause::kNoRoomCleanToResume;
    // How often the engine reads what comes in while the watches are quick.
    static constexpr int kInboundWatchMs = WayIn::kWatchMs;
    using PauseReason = rtcsdk::PauseReason;

    explicit VideoRateController(int max_bps, int start_bps = 0);

    // What changed on an input, for the engine to apply and log.
    enum class Change {
        kNone,
        kStepped,     // the target or the step moved
        kPaused,      // the video paused, for the decision's reason
        kResumed,     // back at the lowest step
        kTakenBack,   // a pause on a sign taken back: the video goes on as it was
        kWayClear,    // a member answered our way to it is clear: back at the lowest
        kSignStands,  // paused on a sign, the pause is the way's now
        kUpdateNow,   // a member's word of a queue: the rate is to follow at once
    };
    // What the member is to hear of it.
    enum class Tell {
        kNothing,
        kQueue,          // of the queue on what it sends us (the flags say how)
        kSignTakenBack,  // our sign, told within its second, is taken back
        kSignKept,       // the pause our sign made there stays: we saw a queue
    };
    // One decision on one input: the engine applies it and logs one line.
    struct Decision {
        int target_bps = 0;  // while paused, what it comes back at
        VideoStep step;
        // The sound beside it: less while the video is low, its least (in
        // longer packets) while it pauses, so a queue drains through it.
        int sound_bps = 0;
        int sound_frame_ms = 0;
        PauseReason reason = PauseReason::kNone;
        Change change = Change::kNone;
        Tell tell = Tell::kNothing;
        // Of the queue told: grown steeply, on a sign, we paused on it.
        bool steep = false;
        bool sign = false;
        bool paused = false;
        // What came in grew steeply or signed a narrowed way (a watch's).
        bool inbound_grew = false;
        const char* why = "";

        bool Paused() const { return reason != PauseReason::kNone; }
    };

    // Each report on the way out, once an update.
    Decision Update(const RateReport& report, RateTime now);
    // All that came of the member whose sound queues most a moment ago.
    // A queue that grew steeply pauses the video unless it was; the
    // sender of what queues is to hear of it at once.
    Decision WatchInbound(const InboundMoment& moment, RateTime now);
    // Whether the member whose sound queued a moment ago is to hear of it
    // at once: the queue stands (FeedbackPace::kQueuedS) or grew steeply,
    // and the member's picture still comes. A word to one whose video
    // paused, or is off, cuts nothing and takes room on a narrowed way.
    static bool QueueWorthTelling(const InboundMoment& moment, bool steep);
    // A member's word on the queue on what we send it.
    struct ToldWay {
        double queue_s = 0;
        bool steep = false;            // the queue grew steeply
        bool sign = false;             // the sign of a narrowed way
        bool sign_taken_back = false;  // within its second
        bool way_clear = false;        // the answer to our word that we paused
        bool paused = false;           // the member paused its own video on it
    };
    Decision Told(const ToldWay& word, RateTime now);
    // The decision as it stands, with nothing changed.
    Decision Standing() const;
    // A member paused on what came in to it from us while what comes in
    // to us from it is clear: our way out narrowed alone, and what comes
    // in says nothing of it until our video came back.
    void OurWayAloneNarrowed() { pause_.OurWayAloneNarrowed(); }
    // Silent this long, the other's picture no longer comes.
    static constexpr double kPictureGoneS = 0.5;
    int Target() const { return target_.Bps(); }
    VideoTarget::Phase Phase() const { return target_.LastPhase(); }
    PauseReason Reason() const { return pause_.Reason(); }
    bool Paused() const { return pause_.Paused(); }
    VideoStep Step() const;

private:
    int UpdateTarget(const RateReport& report, RateTime now);
    bool WatchWayIn(const InboundMoment& moment, RateTime now);
    Change Heard(const ToldWay& word, RateTime now);
    Decision Decided(Change change) const;
    static const char* Why(Change change, PauseReason reason, VideoTarget::Phase phase);
    bool OnSign() const { return pause_.OnSign(); }

    void LearnRoom(double queue_s, int64_t picture_bps, RateTime now);
    bool SettleSign(const InboundMoment& moment, RateTime now);
    void PauseOnSign(PauseReason reason, RateTime now);
    void TakeBackPause();
    void PauseForInbound(int64_t picture_bps, double queue_s, RateTime now,
                         PauseReason reason = PauseReason::kInbound);
    void Pause(PauseReason reason, bool own_queue, RateTime now);

    ReportQueue queue_;
    VideoTarget target_;
    VideoPause pause_;
    WayRoom room_;
    InboundJudge inbound_;
};

}  // namespace velqo::rtcsdk
