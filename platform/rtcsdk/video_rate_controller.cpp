#include "platform/rtcsdk/video_rate_controller.h"

#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/feedback_pace.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

// The span a queue on what comes in grows steeply within: a burst of
// packets (a key frame) queued for a moment has drained by then.
constexpr milliseconds kInboundSpan{500};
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

VideoRateController::VideoRateController(int max_bps, int start_bps)
    : target_(max_bps, start_bps), inbound_s_(kInboundSpan)
{
}

VideoRateController::Decision VideoRateController::Standing() const
{
    Decision decision;
    decision.target_bps = Target();
    decision.step = Step();
    decision.reason = Reason();
    // A way too narrow for the full picture is narrow for the sound too: it
    // takes less of it, so that it keeps its frames; one that just holds the
    // full picture has no room for the full sound's more beside it.
    decision.sound_bps = Paused()                      ? audio_rtp::kLeastBitrate
                         : Target() < 2 * kFullSizeBps ? audio_rtp::kNarrowBitrate
                                                       : audio_rtp::kBitrate;
    decision.sound_frame_ms = Paused() ? audio_rtp::kLeastFrameMs : audio_rtp::kFrameMs;
    return decision;
}

VideoRateController::Decision VideoRateController::Decided(Change change) const
{
    Decision decision = Standing();
    decision.change = change;
    decision.why = Why(change, Reason(), target_.LastPhase());
    return decision;
}

const char* VideoRateController::Why(Change change, PauseReason reason, VideoTarget::Phase phase)
{
    switch (change) {
        case Change::kNone:
            return "";
        case Change::kStepped:
            return phase == VideoTarget::Phase::kDecrease   ? "stepped down"
                   : phase == VideoTarget::Phase::kIncrease ? "stepped up"
                                                            : "held";
        case Change::kPaused:
            switch (reason) {
                case PauseReason::kQueue:
                    return "a queue on our way";
                case PauseReason::kInbound:
                    return "a queue grown steeply on what comes in";
                case PauseReason::kSign:
                    return "a sign of a narrowed way";
                case PauseReason::kMemberSign:
                    return "a member's sign of a narrowed way";
                case PauseReason::kNone:
                    break;
            }
            return "";
        case Change::kResumed:
            return "the way has room again";
        case Change::kTakenBack:
            return "the sign taken back";
        case Change::kWayClear:
            return "our way to the member is clear";
        case Change::kSignStands:
            return "the sign stands, the pause is the way's";
        case Change::kUpdateNow:
            return "a member's word: the rate follows at once";
    }
    return "";
}

VideoRateController::Decision VideoRateController::Update(const RateReport& report, RateTime now)
{
    const Decision before = Standing();
    UpdateTarget(report, now);
    Change change = Change::kNone;
    if (Paused() != before.Paused())
        change = Paused() ? Change::kPaused : Change::kResumed;
    else if (Target() != before.target_bps || Step() != before.step)
        change = Change::kStepped;
    return Decided(change);
}

// A resume ends the watch's decision; otherwise the member whose sound
// queues hears of it where that is worth it, and of our pause on it.
VideoRateController::Decision VideoRateController::WatchInbound(const InboundMoment& moment, RateTime now)
{
    const bool was_paused = Paused();
    const bool was_on_sign = OnSign();
    const bool grew = WatchWayIn(moment, now);
    if (was_paused && !Paused()) {
        Decision decision = Decided(Change::kResumed);
        decision.tell = Tell::kSignTakenBack;
        decision.inbound_grew = grew;
        return decision;
    }
    Change change = Change::kNone;
    if (was_on_sign && !OnSign() && Paused())
        change = Change::kSignStands;
    else if (grew && !was_paused && Paused())
        change = Change::kPaused;
    Decision decision = Decided(change);
    decision.inbound_grew = grew;
    if (QueueWorthTelling(moment, grew)) {
        decision.tell = Tell::kQueue;
        decision.steep = grew && !OnSign();
        decision.sign = !was_paused && OnSign();
        decision.paused = !was_paused && Paused();
    }
    return decision;
}

VideoRateController::Decision VideoRateController::Told(const ToldWay& word, RateTime now)
{
    Decision decision = Decided(Heard(word, now));
    // A queue we saw was of its way to us: the pause our sign made there
    // stays. Sound merely lost was no sign of anything.
    if (decision.change == Change::kWayClear)
        decision.tell = InboundQueueSeen() ? Tell::kSignKept : Tell::kSignTakenBack;
    return decision;
}

// Only a queue that grew steeply at two watches in a row counts: a burst
// of packets (a key frame) queued for a moment has drained by then. The
// video pauses for it only once the call is heard from (the arrival of its
// first packets says nothing of a way that narrowed).
bool VideoRateController::WatchWayIn(const InboundMoment& moment, RateTime now)
{
    const int64_t picture_bps = moment.picture_bps;
    LearnRoom(moment.queue_s, picture_bps, now);
    NoteAnswered(moment);
    const bool sign = SettleSign(moment, now);
    // Held up, the sound still counts as in time at its last coming.
    if (moment.newest_queue_s >= 0 && moment.overdue_s < kSignOverdueS) {
        newest_s_.push_back(moment.newest_queue_s);
        if (newest_s_.size() > kSignWatches)
            newest_s_.pop_front();
    }
    pictures_bps_.Add(now, static_cast<double>(picture_bps));
    if (moment.queue_s < 0)
        return sign;
    queue_.WatchedWayIn(moment.queue_s);
    const double queue_s = InboundQueue(moment.queue_s, moment.overdue_s);
    const double least = inbound_s_.LeastWith(queue_s);
    const bool rising = !inbound_s_.Empty() && queue_s > least + WayIn::kSteepS;
    const bool steep = rising && inbound_rising_ && queue_s >= inbound_s_.Newest();
    if (steep && OnSign())
        pause_.SignStands();
    inbound_rising_ = rising;
    inbound_s_.Add(now, queue_s);
    if (!steep || !heard_ || Paused() || answered_)
        return steep || sign;
    PauseForInbound(picture_bps, queue_s, now);
    queue_since_pause_s_ = queue_s;
    return steep;
}

// What the watch teaches of the room goes to the target: where the way
// filled, and whether it widened again.
void VideoRateController::LearnRoom(double queue_s, int64_t picture_bps, RateTime now)
{
    const WayRoom::Learnt learnt = room_.Watched(queue_s, picture_bps, Paused(), pause_.OurWayAlone(), now);
    if (learnt.filled_at_bps)
        target_.WayFilledAt(*learnt.filled_at_bps);
    if (learnt.unsettle)
        target_.Unsettle();
    if (!learnt.widened)
        return;
    target_.Settled();
    pause_.Resume(now);
}

bool VideoRateController::InboundQueueSeen() const
{
    return queue_since_pause_s_ >= kSignQueueGrownS;
}

bool VideoRateController::QueueWorthTelling(const InboundMoment& moment, bool steep)
{
    const bool picture_comes = moment.picture_silent_s >= 0 && moment.picture_silent_s < kPictureGoneS;
    return picture_comes &&
           (steep || std::max(moment.queue_s, moment.newest_queue_s) >= FeedbackPace::kQueuedS);
}

VideoRateController::Change VideoRateController::Heard(const ToldWay& word, RateTime now)
{
    room_.HeardMember(word.paused, word.sign, Paused(), now);
    if (word.way_clear) {
        if (!pause_.OnWhatCameIn())
            return Change::kNone;
        // Back at the lowest step, not at the rate before: the member's
        // way in carried our sound in time, which says little of room for
        // more.
        pause_.Resume(now);
        // What comes in queued is the member's way's: it pauses nothing
        // here until it comes in time again.
        answered_ = answered_since_update_ = true;
        answered_in_time_ = 0;
        unmeasured_since_answer_ = true;
        return Change::kWayClear;
    }
    if (word.sign_taken_back) {
        if (Reason() != PauseReason::kMemberSign)
            return Change::kNone;
        TakeBackPause();
        return Change::kTakenBack;
    }
    if (Paused()) {
        if (word.steep)
            pause_.SignStands();
        if (word.steep || word.queue_s >= FeedbackPace::kQueuedS)
            pause_.OurWayQueued();
        return Change::kNone;
    }
    if (word.steep) {
        // Grown just after our own step up from the full size: the step's
        // queue, which a cut drains.
        if (target_.StepsOwnQueue(word.queue_s, now))
            return Change::kUpdateNow;
        PauseForInbound(0, 0, now, PauseReason::kQueue);
        return Change::kPaused;
    }
    if (word.sign) {
        PauseOnSign(PauseReason::kMemberSign, now);
        return Change::kPaused;
    }
    return word.queue_s >= FeedbackPace::kQueuedS ? Change::kUpdateNow : Change::kNone;
}

// No word on our own way: a try to come back later is not held against it.
// The way now carries at most what the member's picture came at.
void VideoRateController::PauseForInbound(int64_t picture_bps, double queue_s, RateTime now,
                                          PauseReason reason)
{
    Pause(reason, false, now);
    target_.Set(kMinBps);
    room_.PausedOnWayIn(picture_bps, queue_s, now);
    if (picture_bps <= 0)
        return;
    target_.WayFilledAt(static_cast<int>(picture_bps));
    target_.Unsettle();
}

int64_t VideoRateController::PictureBefore() const
{
    return static_cast<int64_t>(pictures_bps_.MostWith(0));
}

bool VideoRateController::Narrowed(const InboundMoment& moment) const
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

// Pauses on the sign of a narrowed way (true when it did). Paused on it,
// a queue that grows steeply keeps the pause; sound that comes in time
// again with the picture at its rate again (the way was only jittery a
// moment) takes it back. A way that narrowed may still let a piece of
// sound through in time; it does not let the picture through as before.
bool VideoRateController::SettleSign(const InboundMoment& moment, RateTime now)
{
    if (OnSign()) {
        // Past its second the sign is the way's. A member's sign is its
        // own to take back. Sound held up but never queued was lost on the
        // way (a lossy line): its sound in time is enough.
        queue_since_pause_s_ = std::max(queue_since_pause_s_, moment.newest_queue_s);
        if (!room_.AfterSignOpen())
            pause_.SignStands();
        else if (Reason() == PauseReason::kSign && moment.newest_queue_s >= 0 &&
                 moment.newest_queue_s < kSignInTimeS && moment.overdue_s <= 0 &&
                 (queue_since_pause_s_ < kSignQueuedS ||
                  moment.picture_recent_bps >= pause_.Before().picture_bps * kSignCollapsed))
            TakeBackPause();
        return false;
    }
    if (!heard_ || Paused() || answered_ || !Narrowed(moment))
        return false;
    PauseOnSign(PauseReason::kSign, now);
    queue_since_pause_s_ = moment.newest_queue_s;
    // Until the queue tells the room: the way now carries at most what
    // the picture came at as it narrowed.
    target_.WayFilledAt(static_cast<int>(PictureBefore() * kSignCollapsed));
    return true;
}

// After a member's answer that our way is clear, until the sound comes in
// time again at a few readings in a row.
void VideoRateController::NoteAnswered(const InboundMoment& moment)
{
    if (!answered_)
        return;
    const bool in_time = moment.newest_queue_s >= 0 && moment.newest_queue_s < WayIn::kQueuedS;
    answered_in_time_ = in_time ? answered_in_time_ + 1 : 0;
    if (answered_in_time_ >= static_cast<int>(kSignWatches))
        answered_ = false;
}

// The video as it goes is kept, to take back; the picture keeps its size.
void VideoRateController::PauseOnSign(PauseReason reason, RateTime now)
{
    pause_.PauseOnSign(reason, {target_.Take(), room_.Take(), PictureBefore()}, now);
    target_.EndHold();
    target_.Set(kMinBps);
    target_.Unsettle();
    room_.PausedOnSign(now);
}

void VideoRateController::TakeBackPause()
{
    const VideoPause::Snapshot& before = pause_.TakeBack();
    target_.Restore(before.target);
    room_.SignTakenBack(before.room);
}

// A way that fills at once carries little of the sound on it: it comes
// seldom, each piece later than the last. Once the last ones came queued,
// the sound overdue since says the queue grew at least that much more;
// sound that stops after coming in time (the sender muted) says nothing.
double VideoRateController::InboundQueue(double queue_s, double overdue_s) const
{
    if (overdue_s <= 0 || inbound_s_.Empty())
        return queue_s;
    const double least = inbound_s_.LeastWith(inbound_s_.begin()->value);
    return queue_s < least + WayIn::kQueuedS ? queue_s : queue_s + overdue_s;
}

VideoStep VideoRateController::Step() const
{
    // Paused on a sign alone, the picture keeps its size: it may go on as
    // it was in a moment.
    if (Paused() && !OnSign())
        return {2, 2, true};
    const int target = OnSign() ? pause_.Before().target.target : target_.Bps();
    VideoStep step{2, target >= kFullRateBps ? 1 : 2, Paused()};
    if (target >= kFullSizeBps)
        step.size_divisor = step.rate_divisor = 1;
    return step;
}

void VideoRateController::Pause(PauseReason reason, bool own_queue, RateTime now)
{
    pause_.Pause(reason, own_queue, now);
    target_.EndHold();
}

int VideoRateController::UpdateTarget(const RateReport& given, RateTime now)
{
    // Answered that our way is clear, a longer round trip is the member's
    // way to us: only the member's own measure of ours counts, until one
    // came. So too where the receiver's own report of the interval
    // measured our way: beside it, a longer round trip is the way back.
    // A report read just after the member's sound came in time again may
    // have crossed its way while it was still queued.
    if (given.received_bps > 0)
        unmeasured_since_answer_ = false;
    const bool answered = answered_ || answered_since_update_;
    answered_since_update_ = answered_;
    const RateReport report =
        queue_.Ours(given, !answered && !unmeasured_since_answer_ && given.received_bps <= 0);
    if (report.reported)
        heard_ = true;
    if (target_.Unheard(report, now) && !Paused()) {
        target_.Set(std::max(target_.Bps() * 2 / 3, kMinBps));
        return target_.Bps();
    }
    if (!report.reported)
        return target_.Bps();
    const ReportQueue::Reading reading = queue_.Read(report);
    target_.NoteReport(report, reading);
    if (Paused()) {
        pause_.Reported(report, reading, room_.NoRoom(), now);
        return target_.Bps();
    }
    const int before = target_.Bps();
    // A try back that meets a queue before its picture is back at full
    // size: the way that paused it has not widened.
    const bool failed_try = pause_.ShortlyAfterResume(now) && before < kFullSizeBps;
    const bool steps_own = reading.steep && target_.StepsOwnQueue(reading.queue_s, now);
    const VideoTarget::Outcome outcome = target_.Update(report, reading, now);
    if (target_.LastPhase() == VideoTarget::Phase::kIncrease)
        room_.Increased(report.received_bps);
    if (!outcome.cut)
        return target_.Bps();
    room_.Cut(report.received_bps, outcome.sending_bps);
    // Already at the lowest and still a queue, or a queue no sound can
    // wait through, or one grown steeply that is not our step's: only the
    // pause is left. It comes back at the lowest, whatever it paused at.
    if (before == kMinBps || (reading.steep && !steps_own) || reading.lost || failed_try) {
        Pause(PauseReason::kQueue, true, now);
        target_.Set(kMinBps);
    }
    return target_.Bps();
}

}  // namespace velqo::rtcsdk
