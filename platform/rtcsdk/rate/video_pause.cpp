#include "platform/rtcsdk/rate/video_pause.h"

#include <algorithm>

namespace velqo::rtcsdk {

bool VideoPause::OnWhatCameIn() const
{
    return reason_ == PauseReason::kInbound || (reason_ == PauseReason::kSign && !sign_way_queued_);
}

// Paused again soon after coming back: the way had no room yet, so the
// next try waits longer (the sound paid for this one).
void VideoPause::Pause(PauseReason reason, bool own_queue, RateTime now)
{
    if (own_queue)
        failed_resumes_ = ShortlyAfterResume(now) ? std::min(failed_resumes_ + 1, kMostFailedResumes) : 0;
    reason_ = reason;
    sign_way_queued_ = false;
    clean_in_a_row_ = 0;
}

void VideoPause::PauseOnSign(PauseReason reason, const Snapshot& before, RateTime now)
{
    before_ = before;
    Pause(reason, false, now);
}

// A pause on a sign alone ends here too, and the picture no longer keeps
// the size it had then.
void VideoPause::Resume(RateTime now)
{
    reason_ = PauseReason::kNone;
    sign_way_queued_ = false;
    our_way_alone_ = false;
    clean_in_a_row_ = 0;
    resumed_at_ = now;
}

const VideoPause::Snapshot& VideoPause::TakeBack()
{
    reason_ = PauseReason::kNone;
    sign_way_queued_ = false;
    our_way_alone_ = false;
    return before_;
}

void VideoPause::OurWayQueued()
{
    if (reason_ == PauseReason::kInbound)
        reason_ = PauseReason::kQueue;
    else if (reason_ == PauseReason::kSign)
        sign_way_queued_ = true;
}

void VideoPause::SignStands()
{
    if (reason_ == PauseReason::kSign)
        reason_ = sign_way_queued_ ? PauseReason::kQueue : PauseReason::kInbound;
    else if (reason_ == PauseReason::kMemberSign)
        reason_ = PauseReason::kQueue;
    sign_way_queued_ = false;
}

bool VideoPause::Reported(const RateReport& report, const ReportQueue::Reading& reading, bool no_room,
                          RateTime now)
{
    // Only the receivers' own reports tell of a clear way; between them
    // nothing is known.
    if (report.received_bps <= 0 && !reading.queueing)
        return false;
    // It paused for a queue, and only a queue keeps it paused: loss without
    // one is the line's, which a paused picture would not mend.
    clean_in_a_row_ = !reading.queueing ? clean_in_a_row_ + 1 : 0;
    // Only a queue on our way alone: the round trip's may be the member's
    // way to us.
    if (reading.one_way)
        OurWayQueued();
    if (clean_in_a_row_ < CleanToResume(no_room))
        return false;
    Resume(now);
    return true;
}

bool VideoPause::ShortlyAfterResume(RateTime now) const
{
    return resumed_at_ != RateTime{} && now - resumed_at_ < kShortResume;
}

// Each try on a way too narrow for it fills the queue for seconds, and the
// sound, strokes and chat behind it wait: such tries are seldom.
int VideoPause::CleanToResume(bool no_room) const
{
    if (no_room)
        return kNoRoomCleanToResume;
    return std::min(kCleanToResume << failed_resumes_, kMaxCleanToResume);
}

}  // namespace velqo::rtcsdk
