#include "platform/rtcsdk/rate/inbound_judge.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

// The sign of a way that narrowed at once, a few tenths of a second before
// the queue grows steeply: the picture comes queued, at a fraction of what
// it came at within the second before, and the sound that came in time at
// the last few watches comes late, or not at all while the picture still
// comes after it (its last piece came well after the sound's last). A key
// frame's burst on a full way holds the sound up as long, but the picture
// comes at the way's full rate; on a lossy line the picture comes in time
// (but for what is sent again); a queue that grows slowly leaves the
// picture's rate; a member that stops sending, or a moment we did not
// read, stops both within a frame.
constexpr double kSignQueuedS = 0.04;
constexpr double kSignInTimeS = 0.02;
constexpr size_t kSignWatches = 3;
constexpr double kSignOverdueS = 0.06;
constexpr double kSignFlowingS = 0.04;
constexpr double kSignCollapsed = 0.35;
// A queue seen since such a pause: a way that narrowed at once holds all
// that follows longer and longer, while on a lossy line a piece of sound
// comes a little late now and then.
constexpr double kSignQueueGrownS = 2 * kSignQueuedS;

}  // namespace

// After a member's answer that our way is clear, until the sound comes in
// time again at a few readings in a row.
void InboundJudge::NoteAnswered(const InboundMoment& moment)
{
    if (!answered_)
        return;
    const bool in_time = moment.newest_queue_s >= 0 && moment.newest_queue_s < WayIn::kQueuedS;
    answered_in_time_ = in_time ? answered_in_time_ + 1 : 0;
    if (answered_in_time_ >= static_cast<int>(kSignWatches))
        answered_ = false;
}

bool InboundJudge::SignSeen(const InboundMoment& moment) const
{
    const bool in_time =
        !newest_s_.empty() && *std::min_element(newest_s_.begin(), newest_s_.end()) <= kSignInTimeS;
    const bool late = moment.newest_queue_s >= kSignQueuedS;
    const bool held_up = moment.overdue_s >= kSignOverdueS && moment.picture_silent_s >= 0 &&
                         moment.silent_s - moment.picture_silent_s >= kSignFlowingS;
    if (!in_time || (!late && !held_up) || moment.picture_queue_s < kSignQueuedS)
        return false;
    return moment.picture_recent_bps < PictureBefore() * kSignCollapsed;
}

// A way that narrowed may still let a piece of sound through in time; it
// does not let the picture through as before. Sound held up but never
// queued was lost on the way (a lossy line): its sound in time is enough.
bool InboundJudge::InTimeOnSign(const InboundMoment& moment, int64_t picture_before_bps)
{
    queue_since_pause_s_ = std::max(queue_since_pause_s_, moment.newest_queue_s);
    return moment.newest_queue_s >= 0 && moment.newest_queue_s < kSignInTimeS && moment.overdue_s <= 0 &&
           (queue_since_pause_s_ < kSignQueuedS ||
            moment.picture_recent_bps >= picture_before_bps * kSignCollapsed);
}

// Only a queue that grew steeply at two watches in a row counts: a burst
// of packets (a key frame) queued for a moment has drained by then.
InboundJudge::Reading InboundJudge::Read(const InboundMoment& moment, RateTime now)
{
    // Held up, the sound still counts as in time at its last coming.
    if (moment.newest_queue_s >= 0 && moment.overdue_s < kSignOverdueS) {
        newest_s_.push_back(moment.newest_queue_s);
        if (newest_s_.size() > kSignWatches)
            newest_s_.pop_front();
    }
    pictures_bps_.Add(now, static_cast<double>(moment.picture_bps));
    if (moment.queue_s < 0)
        return {};
    Reading reading;
    reading.queue_s = InboundQueue(moment.queue_s, moment.overdue_s);
    const double least = inbound_s_.LeastWith(reading.queue_s);
    const bool rising = !inbound_s_.Empty() && reading.queue_s > least + WayIn::kSteepS;
    reading.steep = rising && inbound_rising_ && reading.queue_s >= inbound_s_.Newest();
    inbound_rising_ = rising;
    inbound_s_.Add(now, reading.queue_s);
    return reading;
}

// A way that fills at once carries little of the sound on it: it comes
// seldom, each piece later than the last. Once the last ones came queued,
// the sound overdue since says the queue grew at least that much more;
// sound that stops after coming in time (the sender muted) says nothing.
double InboundJudge::InboundQueue(double queue_s, double overdue_s) const
{
    if (overdue_s <= 0 || inbound_s_.Empty())
        return queue_s;
    const double least = inbound_s_.LeastWith(inbound_s_.begin()->value);
    return queue_s < least + WayIn::kQueuedS ? queue_s : queue_s + overdue_s;
}

bool InboundJudge::QueueSeenSincePause() const
{
    return queue_since_pause_s_ >= kSignQueueGrownS;
}

int64_t InboundJudge::PictureBefore() const
{
    return static_cast<int64_t>(pictures_bps_.MostWith(0));
}

int InboundJudge::NarrowedToBps() const
{
    return static_cast<int>(PictureBefore() * kSignCollapsed);
}

void InboundJudge::Answered()
{
    answered_ = answered_since_update_ = true;
    answered_in_time_ = 0;
    unmeasured_since_answer_ = true;
}

// A report read just after the member's sound came in time again may have
// crossed its way while it was still queued.
bool InboundJudge::RoundTripOurs(const RateReport& report)
{
    if (report.received_bps > 0)
        unmeasured_since_answer_ = false;
    const bool answered = answered_ || answered_since_update_;
    answered_since_update_ = answered_;
    return !answered && !unmeasured_since_answer_;
}

}  // namespace velqo::rtcsdk
