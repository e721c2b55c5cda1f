#pragma once

#include "platform/rtcsdk/rate/rate_inputs.h"
#include "platform/rtcsdk/rate/report_queue.h"
#include "platform/rtcsdk/rate/video_target.h"
#include "platform/rtcsdk/rate/way_room.h"

#include <cstdint>

namespace velqo::rtcsdk {

// Why the video is paused: one reason at a time.
enum class PauseReason {
    kNone,
    kQueue,       // a queue on our way: our reports, or a member's word of one grown steeply
    kInbound,     // a queue grown steeply on what comes in; no word on our way yet
    kSign,        // our own sign of a narrowed way, still to be taken back
    kMemberSign,  // a member's sign, its own to take back
};

// The video's pause: its one reason and how the reason turns into another
// as the way shows more, what a pause on a mere sign takes back, and how
// many clean reports a try back waits for. Beside the reason it keeps two
// marks, each valid only as stated: under kSign, that our own way showed a
// queue since (a member's answer that our way is clear then no longer
// ends it; false under every other reason); and, until the video comes
// back, that a member saw our way out narrow alone.
class VideoPause {
public:
    // Clean reports in a row before paused video comes back; twice as
    // many after each try that found no room, up to the most.
    static constexpr int kCleanToResume = 3;
    static constexpr int kMaxCleanToResume = 12;
    // The same when what came through the way as it last filled could not
    // hold even the lowest step with room to spare.
    static constexpr int kNoRoomCleanToResume = 30;
    // Paused again this soon after coming back: the try had no room.
    static constexpr milliseconds kShortResume{10000};
    // Failed tries counted, at most (the wait is capped sooner).
    static constexpr int kMostFailedResumes = 8;

    // What a pause on a mere sign changes, kept until the queue shows.
    struct Snapshot {
        VideoTarget::Snapshot target;
        WayRoom::Snapshot room;
        int64_t picture_bps = 0;  // the other's, the most in the second before
    };

    PauseReason Reason() const { return reason_; }
    bool Paused() const { return reason_ != PauseReason::kNone; }
    // Paused on a sign of a narrowed way that may still be taken back.
    bool OnSign() const { return reason_ == PauseReason::kSign || reason_ == PauseReason::kMemberSign; }
    // Made on what came in to us alone: a member's answer that our way to
    // it is clear ends it.
    bool OnWhatCameIn() const;
    bool OurWayAlone() const { return our_way_alone_; }
    // The video as it was before the last pause on a sign.
    const Snapshot& Before() const { return before_; }

    // own_queue: our own way's queue paused it; paused so soon after
    // coming back, the next try waits longer.
    void Pause(PauseReason reason, bool own_queue, RateTime now);
    // On a sign (ours or a member's), the video as it was kept to take back.
    void PauseOnSign(PauseReason reason, const Snapshot& before, RateTime now);
    // Back, at the lowest step: whatever paused it.
    void Resume(RateTime now);
    // The sign taken back: what to go on with.
    const Snapshot& TakeBack();
    // A word or report showed a queue on our own way: a pause on what came
    // in is the way's now.
    void OurWayQueued();
    // The sign stands: the pause is the way's.
    void SignStands();
    // A member paused on what came in to it from us while what comes in to
    // us from it is clear: our way out narrowed alone.
    void OurWayAloneNarrowed() { our_way_alone_ = true; }
    // A report while paused: true when it brought the video back.
    bool Reported(const RateReport& report, const ReportQueue::Reading& reading, bool no_room, RateTime now);
    bool ShortlyAfterResume(RateTime now) const;
    int CleanToResume(bool no_room) const;

private:
    PauseReason reason_ = PauseReason::kNone;
    bool sign_way_queued_ = false;
    bool our_way_alone_ = false;
    Snapshot before_;
    int clean_in_a_row_ = 0;
    int failed_resumes_ = 0;
    RateTime resumed_at_{};
};

}  // namespace velqo::rtcsdk
