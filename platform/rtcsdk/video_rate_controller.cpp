#include "platform/rtcsdk/video_rate_controller.h"

#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/feedback_pace.h"

#include <algorithm>

namespace velqo::rtcsdk {

VideoRateController::VideoRateController(int max_bps, int start_bps) : target_(max_bps, start_bps) {}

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
        decision.tell = inbound_.QueueSeenSincePause() ? Tell::kSignKept : Tell::kSignTakenBack;
    return decision;
}

// The video pauses on what comes in only once the call is heard from and
// no member's answer stands.
bool VideoRateController::WatchWayIn(const InboundMoment& moment, RateTime now)
{
    LearnRoom(moment.queue_s, moment.picture_bps, now);
    inbound_.NoteAnswered(moment);
    const bool sign = SettleSign(moment, now);
    const InboundJudge::Reading reading = inbound_.Read(moment, now);
    if (moment.queue_s < 0)
        return sign;
    queue_.WatchedWayIn(moment.queue_s);
    if (reading.steep && OnSign())
        pause_.SignStands();
    if (!reading.steep || Paused() || !inbound_.MayPause())
        return reading.steep || sign;
    PauseForInbound(moment.picture_bps, reading.queue_s, now);
    inbound_.PausedOn(reading.queue_s);
    return true;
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
        inbound_.Answered();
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

// Pauses on the sign of a narrowed way (true when it did). Paused on it,
// a queue that grows steeply keeps the pause; sound that comes in time
// again with the picture at its rate again (the way was only jittery a
// moment) takes it back. Past its second the sign is the way's. A
// member's sign is its own to take back.
bool VideoRateController::SettleSign(const InboundMoment& moment, RateTime now)
{
    if (OnSign()) {
        const bool in_time = inbound_.InTimeOnSign(moment, pause_.Before().picture_bps);
        if (!room_.AfterSignOpen())
            pause_.SignStands();
        else if (Reason() == PauseReason::kSign && in_time)
            TakeBackPause();
        return false;
    }
    if (Paused() || !inbound_.MayPause() || !inbound_.SignSeen(moment))
        return false;
    PauseOnSign(PauseReason::kSign, now);
    inbound_.PausedOn(moment.newest_queue_s);
    // Until the queue tells the room: the way now carries at most what
    // the picture came at as it narrowed.
    target_.WayFilledAt(inbound_.NarrowedToBps());
    return true;
}

// The video as it goes is kept, to take back; the picture keeps its size.
void VideoRateController::PauseOnSign(PauseReason reason, RateTime now)
{
    pause_.PauseOnSign(reason, {target_.Take(), room_.Take(), inbound_.PictureBefore()}, now);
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
    const bool round_trip_ours = inbound_.RoundTripOurs(given);
    const RateReport report = queue_.Ours(given, round_trip_ours && given.received_bps <= 0);
    if (report.reported)
        inbound_.ReportCame();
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
