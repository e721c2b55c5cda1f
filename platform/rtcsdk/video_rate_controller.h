#pragma once

#include "platform/rtcsdk/rate/rate_inputs.h"
#include "platform/rtcsdk/rate/report_queue.h"
#include "platform/rtcsdk/rate/video_target.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace velqo::rtcsdk {

// The video's rate control: it composes the units under rate/ (the queue
// read from our reports, the target's phase, the pause and its reason, the
// room on the way, the watch on what comes in) and answers each input with
// the target, the step and why it paused. Every input carries its moment:
// the windows are durations. The rules, their triggers and their reasons
// are tabled in rate/RULES.md.
class VideoRateController {
public:
    static constexpr int kFullSizeBps = VideoRates::kFullSizeBps;
    static constexpr int kFullRateBps = VideoRates::kFullRateBps;
    static constexpr int kMinBps = VideoRates::kMinBps;
    static constexpr int kRoomForLowestBps = VideoRates::kRoomForLowestBps;
    // Clean reports in a row before paused video comes back; twice as
    // many after each try that found no room, up to the most.
    static constexpr int kCleanToResume = 3;
    static constexpr int kMaxCleanToResume = 12;
    // The same when what came through the way as it last filled could not
    // hold even the lowest step with room to spare.
    static constexpr int kNoRoomCleanToResume = 30;
    // How often the engine reads what comes in while the watches are quick.
    static constexpr int kInboundWatchMs = 50;

    // Why the video is paused: one reason at a time.
    enum class PauseReason {
        kNone,
        kQueue,       // a queue on our way: our reports, or a member's word of one grown steeply
        kInbound,     // a queue grown steeply on what comes in; no word on our way yet
        kSign,        // our own sign of a narrowed way, still to be taken back
        kMemberSign,  // a member's sign, its own to take back
    };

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
    void OurWayAloneNarrowed() { our_way_alone_ = true; }
    // Silent this long, the other's picture no longer comes.
    static constexpr double kPictureGoneS = 0.5;
    int Target() const { return target_.Bps(); }
    VideoTarget::Phase Phase() const { return target_.LastPhase(); }
    PauseReason Reason() const { return reason_; }
    bool Paused() const { return reason_ != PauseReason::kNone; }
    VideoStep Step() const;

private:
    int UpdateTarget(const RateReport& report, RateTime now);
    bool WatchWayIn(const InboundMoment& moment, RateTime now);
    Change Heard(const ToldWay& word, RateTime now);
    Decision Decided(Change change) const;
    static const char* Why(Change change, PauseReason reason, VideoTarget::Phase phase);
    // Paused on a sign of a narrowed way that may still be taken back.
    bool OnSign() const { return reason_ == PauseReason::kSign || reason_ == PauseReason::kMemberSign; }
    // Whether the last pause on what came in saw it queued, not only held
    // up or late a moment: sound on a lossy line does so too.
    bool InboundQueueSeen() const;

    // What a pause on a mere sign changes, kept until the queue shows.
    struct BeforePause {
        VideoTarget::Snapshot target;
        int room_bps = 0;
        RateTime room_until{};
        int64_t picture_bps = 0;  // the other's, the most in the second before
    };
    struct Sample {
        RateTime at;
        double value;
    };

    double InboundQueue(double queue_s, double overdue_s) const;
    void RoomThroughQueue(double queue_s, int64_t picture_bps, RateTime now);
    void RoomAgain(double queue_s, int64_t picture_bps, RateTime now);
    void RoomAfterSign(double queue_s, int64_t picture_bps, RateTime now);
    bool SignRoomOpen() const;
    int64_t PictureBefore() const;
    bool Narrowed(const InboundMoment& moment) const;
    bool SettleSign(const InboundMoment& moment, RateTime now);
    void PauseOnSign(RateTime now);
    void TakeBackPause();
    void PauseForInbound(int64_t picture_bps, double queue_s, RateTime now,
                         PauseReason reason = PauseReason::kInbound);
    BeforePause Current() const;
    void NoteAnswered(const InboundMoment& moment);
    void UpdatePaused(const RateReport& report, const ReportQueue::Reading& reading, RateTime now);
    void Pause(PauseReason reason, bool own_queue, RateTime now);
    void Resume(RateTime now);
    // A word or report showed a queue on our own way: a pause on what came
    // in is the way's now.
    void OurWayQueued();
    // The sign stands: the pause is the way's.
    void SignStands();
    int CleanToResume() const;
    bool ShortlyAfterResume(RateTime now) const;
    static void Keep(std::deque<Sample>& samples, RateTime now, milliseconds span);

    ReportQueue queue_;
    VideoTarget target_;
    PauseReason reason_ = PauseReason::kNone;
    // Paused on our own sign, a member's word showed a queue on our way:
    // its answer that our way is clear no longer ends the pause.
    bool sign_way_queued_ = false;
    int clean_in_a_row_ = 0;
    int failed_resumes_ = 0;
    RateTime resumed_at_{};
    // What came through a way that filled under us sending more (0: not
    // known, or the way carried more since).
    int room_bps_ = 0;
    bool room_of_picture_ = false;  // read of the member's picture, not of ours
    // The queues of what came in, at the watches of the last half second.
    std::deque<Sample> inbound_s_;
    bool inbound_rising_ = false;  // at the last watch
    // The other's picture as it came at the watches of the last second.
    std::deque<Sample> pictures_bps_;
    // The most the sound came queued since our pause on what came in.
    double queue_since_pause_s_ = 0;
    // The newest sound's queue at the last few readings it came at.
    std::deque<double> newest_s_;
    BeforePause before_pause_;
    // A member answered our way to it is clear: what comes in queued is
    // its way's, until it comes in time again (readings in a row so far).
    bool answered_ = false;
    bool answered_since_update_ = false;  // at any moment since the last update
    int answered_in_time_ = 0;
    bool unmeasured_since_answer_ = false;  // no report of the member's own since
    bool our_way_alone_ = false;
    // Our pause on a sign, and the picture's rates read within its second.
    RateTime sign_at_{};
    std::vector<int64_t> sign_room_bps_;
    bool sign_room_muted_ = false;  // the member paused too: no room is told
    RateTime room_until_{};         // while the picture through the queue tells the room
    // The other's picture at the watches of the last second (-1: late),
    // and the last watch it came late at.
    std::deque<Sample> in_time_bps_;
    RateTime late_at_{};
    bool watched_ = false;
    bool heard_ = false;  // a report came
    // Until when the member's word that it paused (or its sign), and our
    // pause on what came in or on a sign, count as on one narrowing.
    RateTime member_paused_until_{};
    RateTime our_pause_until_{};
};

}  // namespace velqo::rtcsdk
