#include "platform/rtcsdk/rate_orchestrator.h"

#include "platform/rtcsdk/feedback_pace.h"

#include <algorithm>
#include <cmath>

namespace velqo::rtcsdk {

namespace {

static_assert(InboundWatch::kInTimeMs == static_cast<int>(WayQueue::kQueuedS * 1000));
static_assert(InboundWatch::kLinkQueuedMs == static_cast<int>(FeedbackPace::kQueuedS * 1000));
static_assert(VideoRateController::kRoomForLowestBps == VideoRates::kRoomForLowestBps);

// Counts closer together than this make no rate: they wait for a later one.
constexpr std::chrono::milliseconds kShortestSpan{400};

// A rate update this much later than due: the process stood still.
constexpr std::chrono::seconds kStillAfter{2};
// What the way's reports and the sound say just after a stop is of the
// stop: the peers' reports sent meanwhile come at once, and so does sound
// that waited in the socket. A round of reports later they are of the way
// again (the round trips are sorted out on their own, see FreshReports).
constexpr std::chrono::seconds kJudgedAfterStill{3};

// The decision's state in the log: paused, or the step it sends at.
std::string TargetLine(const VideoRateController::Decision& rate)
{
    return "video target " + std::to_string(rate.target_bps) + " b/s" +
           (rate.Paused() ? " paused"
                          : ", size /" + std::to_string(rate.step.size_divisor) + ", frame rate /" +
                                std::to_string(rate.step.rate_divisor));
}

}  // namespace

void RateOrchestrator::Begin(RateTime now)
{
    rate_ = VideoRateController(video_rtp::kBitrate);
    rate_now_ = rate_.Standing();
    overshoot_ = EncoderOvershoot();
    way_queue_.Forget();
    inbound_queue_.Forget();
    processor_wait_.Forget();
    video_handed_->store(0);
    video_measured_bytes_ = 0;
    video_sent_bps_ = 0;
    rate_measured_at_ = now;
    rate_update_boot_ = std::chrono::nanoseconds{0};
    stood_still_at_ = {};
    fresh_reports_.Forget();
    ApplyVideoStep();
}

void RateOrchestrator::End(RateTime now)
{
    way_queue_.Forget();
    inbound_queue_.Forget();
    TellWayQueued(now);
}

void RateOrchestrator::Restart()
{
    watch_pace_.Restart();
    quick_watches_ = true;
    engine_.SetCalm(false);
    inbound_watching_ = true;
    engine_.StartInboundWatch();
}

// A laptop's sleep, or a stopped process, is not a queue on the way: judged
// as one, the video of a member just back paused and came back from its
// lowest step.
void RateOrchestrator::NoteStandingStill(std::chrono::nanoseconds since_boot, RateTime now)
{
    const std::chrono::nanoseconds since = since_boot - rate_update_boot_;
    const bool still = rate_update_boot_.count() != 0 && since > kStillAfter;
    rate_update_boot_ = since_boot;
    if (!still)
        return;
    stood_still_at_ = now;
    // What was sent over the stop is no rate.
    video_measured_bytes_ = video_handed_->load(std::memory_order_relaxed);
    rate_measured_at_ = now;
    engine_.Log("the call stood still for " +
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()) +
                " ms (the machine slept or the program was stopped): the way is judged anew");
}

void RateOrchestrator::Update(RateTime now)
{
    engine_.RefreshReports();
    const int target = rate_now_.target_bps;
    Adapt(now);
    PaceWatches(rate_now_.target_bps < target, now);
}

// Within kJudgedAfterStill of the process's last stop (none: never).
bool RateOrchestrator::JustAfterStop(RateTime now) const
{
    return stood_still_at_ != RateTime{} && now < stood_still_at_ + kJudgedAfterStill;
}

// A round trip longer than the time since this process stood still was
// timed across the stop: its control packet left before it.
double RateOrchestrator::SinceStill(RateTime now) const
{
    return stood_still_at_ == RateTime{} ? HUGE_VAL
                                         : std::chrono::duration<double>(now - stood_still_at_).count();
}

// The worst of the peers' reports on our video drives the encoder's target
// (one encoder sends to all of them); while the video pauses, those on our
// sound say whether the way has room again.
void RateOrchestrator::Adapt(RateTime now)
{
    // The links' latest receiver reports, read just now.
    RateReport worst = fresh_reports_.Worst("video", engine_.Reports("video"), SinceStill(now));
    const RateReport sound = fresh_reports_.Worst("audio", engine_.Reports("audio"), SinceStill(now));
    if (JustAfterStop(now)) {
        MeasureVideoSent(now);
        return;
    }
    // Both kinds take one way: the sound's round trip stands for the
    // video's when that has none (none of its reports came through the
    // queue yet, or it just came back). It tells of a queue, not of what
    // arrived: alone, it never raises the target.
    worst.round_trip_s = std::max(worst.round_trip_s, sound.round_trip_s);
    worst.round_trip_unchanged =
        worst.round_trip_s <= 0 && (worst.round_trip_unchanged || sound.round_trip_unchanged);
    worst.reported = worst.reported || sound.reported;
    if (rate_now_.Paused())
        worst = sound;
    // The sound's redundancy follows what the peers lose of it.
    if (sound.received_bps > 0)
        engine_.SetSoundLoss(static_cast<int>(std::ceil(sound.fraction_lost * 100)));
    MeasureVideoSent(now);
    worst.sent_bps = video_sent_bps_;
    overshoot_.Sent(rate_now_.Paused() ? 0 : video_sent_bps_);
    way_queue_.Measured(std::max(worst.queue_delay_s, sound.queue_delay_s), now);
    TellWayQueued(now);
    rate_now_ = rate_.Update(worst, now);
    ApplyVideoStep();
    ApplySoundRate();
    if (rate_now_.change != VideoRateController::Change::kNone)
        engine_.Log(TargetLine(rate_now_) + " (lost " +
                    std::to_string(static_cast<int>(worst.fraction_lost * 100)) + " %, queued " +
                    std::to_string(static_cast<int>(worst.queue_delay_s * 1000)) + " ms, round trip " +
                    std::to_string(static_cast<int>(worst.round_trip_s * 1000)) + " ms, received " +
                    std::to_string(worst.received_bps) + " b/s, sent " + std::to_string(worst.sent_bps) +
                    " b/s): " + rate_now_.why);
}

bool RateOrchestrator::WatchGoesOn()
{
    if (!quick_watches_)
        inbound_watching_ = false;
    return quick_watches_;
}

void RateOrchestrator::Watch(RateTime due, RateTime now)
{
    processor_wait_.Watched(due, now);
    WatchInbound(now);
}

// Between updates, a queue on what comes in may pause our video before any
// report on it could come back, and its sender hears of it at once, not
// with the next report seconds later.
void RateOrchestrator::WatchInbound(RateTime now)
{
    // Read late, what came a moment ago looks queued.
    if (JustAfterStop(now) || processor_wait_.Waited(now))
        return;
    const InboundWatch::Reading reading = ReadInbound();
    const uint32_t queued_uid = reading.uid;
    const int queued_ms = reading.queued_ms;
    way_queue_.Measured(queued_ms / 1000.0, now);
    inbound_queue_.Measured(queued_ms / 1000.0, now);
    TellWayQueued(now);
    const int64_t picture_bps = reading.moment.picture_bps;
    rate_now_ = rate_.WatchInbound(reading.moment, now);
    using Change = VideoRateController::Change;
    const std::string seen = "the sound from " + std::to_string(queued_uid) + " queued " +
                             std::to_string(queued_ms) + " ms, overdue " +
                             std::to_string(reading.sound.overdue_ms) + " ms, its picture at " +
                             std::to_string(picture_bps) + " b/s, " +
                             std::to_string(reading.moment.picture_recent_bps) + " b/s at last";
    if (rate_now_.change == Change::kResumed) {
        ApplyVideoStep();
        ApplySoundRate();
        engine_.Log("video target " + std::to_string(rate_now_.target_bps) + " b/s again (the sound from " +
                    std::to_string(queued_uid) + " came in time, its picture at " +
                    std::to_string(picture_bps) + " b/s): " + rate_now_.why);
    } else if (rate_now_.change == Change::kSignStands) {
        engine_.Log(std::string(rate_now_.why) + " (" + seen + ")");
    }
    // Not the picture's: on a lossy line what is sent again comes late by
    // design, and a member told of a queue there cut a video the way had
    // room for.
    if (rate_now_.tell == VideoRateController::Tell::kQueue)
        TellQueue(queued_uid, queued_ms, rate_now_.steep, rate_now_.sign, rate_now_.paused, now);
    else
        SendSignWord(rate_now_.tell, now);
    if (rate_now_.change != Change::kPaused)
        return;
    ApplyVideoStep();
    ApplySoundRate();
    engine_.Log("video target " + std::to_string(rate_now_.target_bps) + " b/s paused (" + seen +
                "): " + rate_now_.why);
}

// A peer told of a queue on our way to it: the rate follows at once, not
// with the next update up to half a second later, while the queue still
// grows and the strokes and chat behind it wait (VideoRateController::Told).
void RateOrchestrator::Told(uint32_t uid, const PeerLinks::Reception& word, RateTime now)
{
    if (!word.at_once)
        return;
    if (word.sign || word.paused)
        ScheduleAnswer(uid);
    // The member sees our way queue: the broker links resend after longer
    // waits and the link's control packets hold back, as for a queue on
    // what comes in. Not on a sign alone: sound merely lost on a lossy
    // line signs too, and there the broker links' resends must not wait
    // twice as long each time.
    if (word.steep || word.queue_delay_s >= WayQueue::kQueuedS) {
        way_queue_.Measured(std::max(word.queue_delay_s, WayQueue::kQueuedS), now);
        TellWayQueued(now);
        engine_.NoteQueue(uid);
    }
    const int target = rate_now_.target_bps;
    using Change = VideoRateController::Change;
    rate_now_ = rate_.Told(
        {word.queue_delay_s, word.steep, word.sign, word.sign_taken_back, word.way_clear, word.paused}, now);
    const Change change = rate_now_.change;
    if (change == Change::kNone)
        return;
    const std::string told = std::to_string(uid) + " told of a queue of " +
                             std::to_string(static_cast<int>(word.queue_delay_s * 1000)) + " ms";
    if (change == Change::kUpdateNow) {
        engine_.Log(told + (word.steep ? ", grown steeply just after our step up: the rate follows at once"
                                       : ": the rate follows at once"));
        engine_.RefreshReports();
        Adapt(now);
    } else {
        ApplyVideoStep();
        ApplySoundRate();
        if (change == Change::kTakenBack) {
            engine_.Log("video target " + std::to_string(rate_now_.target_bps) + " b/s again (" +
                        std::to_string(uid) + " took its sign back)");
        } else if (change == Change::kWayClear) {
            SendSignWord(rate_now_.tell, now);
            engine_.Log("video target " + std::to_string(rate_now_.target_bps) + " b/s again (" +
                        std::to_string(uid) + " has our sound in time: " + rate_now_.why + ")");
        } else {
            engine_.Log("video target " + std::to_string(rate_now_.target_bps) + " b/s paused (" + told +
                        (word.steep ? ", grown steeply)" : ", on its sign)"));
        }
    }
    PaceWatches(rate_now_.target_bps < target || rate_now_.Paused(), now);
}

// Once an update: the queue is the sender's to drain, and it hears of it
// as soon as it stands, not with the next report seconds later when it
// is long. What came through it a moment ago is not told: as the queue
// stands, the sender's picture thins out of it, and read as what the way
// carries, that paused a video for a minute on a way with room.
void RateOrchestrator::TellQueue(uint32_t uid, int queued_ms, bool steep, bool sign, bool paused,
                                 RateTime now)
{
    if (!member_words_.Tell(uid, steep, sign, paused, now))
        return;
    engine_.Log("told " + std::to_string(uid) + " of a queue of " + std::to_string(queued_ms) + " ms" +
                (steep  ? ", grown steeply"
                 : sign ? ", on a sign"
                        : ""));
    PeerLinks::Reception word{0.0, 0, queued_ms / 1000.0};
    word.at_once = true;
    word.steep = steep;
    word.sign = sign;
    word.paused = paused;
    for (const char* kind : {"audio", "video"})
        engine_.SendWord(uid, kind, word);
}

// A member whose way in narrowed paused its own video on what it saw
// there, and told us so: where its sound comes here in time, and has for
// a while, its video had room all along, and it hears so. Not at once:
// its word may be the first of a way narrowed both ways, ours in filling
// a few tenths of a second later (so it did, and the member's video came
// back into it at its full rate).
void RateOrchestrator::ScheduleAnswer(uint32_t uid)
{
    const bool picture_wide = InboundWatch::PictureWide(engine_.Pictures(), uid);
    engine_.RunAfter(kAnswerAfter,
                     [this, uid, picture_wide](RateTime now) { AnswerIfClear(uid, picture_wide, now); });
}

void RateOrchestrator::AnswerIfClear(uint32_t uid, bool picture_wide, RateTime now)
{
    int queue_ms = -1;
    if (inbound_queue_.Stands(now) || !InboundWatch::SoundInTime(engine_.Sounds(), uid, &queue_ms))
        return;
    engine_.Log("told " + std::to_string(uid) + " its way here is clear (its sound queued " +
                std::to_string(queue_ms) + " ms)");
    PeerLinks::Reception word{0.0, 0, queue_ms / 1000.0};
    word.at_once = word.way_clear = true;
    engine_.SendWord(uid, "video", word);
    // Its picture too came in time and wide as it told us: the way in had
    // room while ours out queued. (Without it, a clear way in says only
    // that the member sent little.)
    if (picture_wide)
        rate_.OurWayAloneNarrowed();
}

// Our sign, told a member within its second, is taken back (so is the
// pause it made there), or kept: it proved a queue.
void RateOrchestrator::SendSignWord(VideoRateController::Tell tell, RateTime now)
{
    if (tell == VideoRateController::Tell::kSignKept)
        member_words_.KeepSign();
    if (tell != VideoRateController::Tell::kSignTakenBack)
        return;
    const uint32_t uid = member_words_.TakeSignBack(now);
    if (uid == 0)
        return;
    engine_.Log("told " + std::to_string(uid) + " the sign is taken back");
    PeerLinks::Reception word;
    word.at_once = word.sign_taken_back = true;
    engine_.SendWord(uid, "video", word);
}

InboundWatch::Reading RateOrchestrator::ReadInbound()
{
    InboundWatch::Reading reading = InboundWatch::Read(engine_.Sounds(), engine_.Pictures());
    // Its loss is the queue's: the link's control packets hold back.
    for (uint32_t uid : reading.link_queued)
        engine_.NoteQueue(uid);
    return reading;
}

// The watches stay quick while video goes either way or the way shows
// trouble (loss or a queue on what comes in, our video stepped down or
// paused), and a while after: they find a way narrowing under a video
// before its queue holds up the sound. Calm, the inbound watch rests and
// the links' reports on a clean way come seldom; the queue of the sound
// that comes in is still looked at with each update.
void RateOrchestrator::PaceWatches(bool stepped_down, RateTime now)
{
    const InboundWatch::Reading reading = ReadInbound();
    const bool trouble = stepped_down || rate_now_.Paused() || reading.Queued() || engine_.Troubled();
    const bool video = video_sent_bps_ > 0 || InboundWatch::PictureComes(engine_.Pictures());
    const bool quick = watch_pace_.Quick(video, trouble, now);
    engine_.SetCalm(!quick);
    if (quick != quick_watches_)
        engine_.Log(quick ? "watches quick" : "watches calm: no video either way, nothing amiss");
    quick_watches_ = quick;
    if (quick_watches_ && !inbound_watching_) {
        inbound_watching_ = true;
        engine_.StartInboundWatch();
    }
}

// What the encoder handed to the links since the last measure: what left
// here, whatever webrtcbin's statistics say (they lose track of a video
// that paused).
void RateOrchestrator::MeasureVideoSent(RateTime now)
{
    const auto span = now - rate_measured_at_;
    if (span < kShortestSpan)
        return;
    const double seconds = std::chrono::duration<double>(span).count();
    const uint64_t bytes = video_handed_->load(std::memory_order_relaxed);
    video_sent_bps_ = static_cast<int64_t>(static_cast<double>(bytes - video_measured_bytes_) * 8 / seconds);
    video_measured_bytes_ = bytes;
    rate_measured_at_ = now;
}

void RateOrchestrator::ApplyVideoStep()
{
    engine_.SetVideoTarget(overshoot_.Ask(rate_now_.target_bps));
    engine_.SetVideoStep(rate_now_.step);
}

void RateOrchestrator::ApplySoundRate()
{
    engine_.SetSoundRate(rate_now_.sound_bps, rate_now_.sound_frame_ms);
}

// The lesson's strokes and chat wait in a queue on the way as the media
// do: the broker links resend what is only queued after twice the wait
// each time while one stands (see sigsdk::WayTuning).
void RateOrchestrator::TellWayQueued(RateTime now)
{
    const bool queued = way_queue_.Stands(now);
    if (queued == way_queued_told_)
        return;
    way_queued_told_ = queued;
    engine_.SetWayQueued(queued);
    engine_.Log(queued ? "a queue stands on the way: the broker links resend after longer waits"
                       : "no queue on the way: the broker links resend after short waits again");
}

}  // namespace velqo::rtcsdk
