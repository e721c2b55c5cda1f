#include "platform/rtcsdk/video_rate_controller.h"

#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/feedback_pace.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

// A queue on what comes in this much longer (one way) than within the span
// before: what comes in queued only a third as long as what went in last,
// so the queue on the way in is three times as long already.
constexpr double kSteepInboundS = 0.15;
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
// Watches after it in which what comes of the picture tells the room, and
// the first of them left out (the picture's rate spans 0.3 s).
constexpr milliseconds kSignRoom{1000};
constexpr milliseconds kSignRoomSkip{300};
// A queue that stood a moment only lets the picture through in bursts of
// what waited in it: of its rate there, this much counts as room.
constexpr double kSignRoomShare = 0.75;
// Sound that came this much later than within the span before already
// waited in a queue (a way's own jitter is far less).
constexpr double kQueuedInboundS = 0.04;
// After such a pause (as long as the queue then, half a second at most)
// what comes of the picture came through the standing queue.
constexpr milliseconds kLeastRoomWindow{VideoRateController::kInboundWatchMs};
constexpr milliseconds kMostRoomWindow{500};
// Paused again this soon after coming back: the try had no room.
constexpr milliseconds kShortResume{10000};
// A member's word comes through the queue it tells of (a home's link holds
// up to about two seconds): its pause and ours this close were on one
// narrowing.
constexpr milliseconds kTogether{3000};
// The other's picture in time this long tells of a way with room again.
constexpr milliseconds kWidened{1000};
// Failed tries counted, at most (the wait is capped sooner).
constexpr int kMostFailedResumes = 8;

// A queue on what comes in that stands: a long one, or one that holds up
// the sound altogether (none came a moment ago).
bool QueueStands(double queue_s)
{
    return queue_s < 0 || queue_s >= kSteepInboundS;
}

template <typename T>
T Middle(std::vector<T> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}  // namespace

VideoRateController::VideoRateController(int max_bps, int start_bps) : target_(max_bps, start_bps) {}

VideoRateController::Decision VideoRateController::Standing() const
{
    Decision decision;
    decision.target_bps = Target();
    decision.step = Step();
    decision.reason = reason_;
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
    decision.why = Why(change, reason_, target_.LastPhase());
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

void VideoRateController::Keep(std::deque<Sample>& samples, RateTime now, milliseconds span)
{
    while (!samples.empty() && now - samples.front().at >= span)
        samples.pop_front();
}

// Only a queue that grew steeply at two watches in a row counts: a burst
// of packets (a key frame) queued for a moment has drained by then. The
// video pauses for it only once the call is heard from (the arrival of its
// first packets says nothing of a way that narrowed).
bool VideoRateController::WatchWayIn(const InboundMoment& moment, RateTime now)
{
    const int64_t picture_bps = moment.picture_bps;
    RoomThroughQueue(moment.queue_s, picture_bps, now);
    RoomAfterSign(moment.queue_s, picture_bps, now);
    RoomAgain(moment.queue_s, picture_bps, now);
    NoteAnswered(moment);
    const bool sign = SettleSign(moment, now);
    // Held up, the sound still counts as in time at its last coming.
    if (moment.newest_queue_s >= 0 && moment.overdue_s < kSignOverdueS) {
        newest_s_.push_back(moment.newest_queue_s);
        if (newest_s_.size() > kSignWatches)
            newest_s_.pop_front();
    }
    pictures_bps_.push_back({now, static_cast<double>(picture_bps)});
    Keep(pictures_bps_, now, kSignRoom);
    if (moment.queue_s < 0)
        return sign;
    queue_.WatchedWayIn(moment.queue_s);
    const double queue_s = InboundQueue(moment.queue_s, moment.overdue_s);
    double least = queue_s;
    for (const Sample& sample : inbound_s_)
        least = std::min(least, sample.value);
    const bool rising = !inbound_s_.empty() && queue_s > least + kSteepInboundS;
    const bool steep = rising && inbound_rising_ && queue_s >= inbound_s_.back().value;
    if (steep && OnSign())
        SignStands();
    inbound_rising_ = rising;
    inbound_s_.push_back({now, queue_s});
    Keep(inbound_s_, now, kInboundSpan);
    if (!steep || !heard_ || Paused() || answered_)
        return steep || sign;
    PauseForInbound(picture_bps, queue_s, now);
    queue_since_pause_s_ = queue_s;
    return steep;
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
    if (word.paused)
        room_until_ = {};
    // The member paused as the way narrowed: its picture thins out of the
    // queue and tells nothing of the room. Its word comes through the
    // queue it tells of, after we read the room perhaps: a room read of
    // its picture since our own pause on what came in is forgotten too.
    if (word.paused || word.sign) {
        sign_room_muted_ = true;
        sign_room_bps_.clear();
        member_paused_until_ = now + kTogether;
        if (Paused() && now < our_pause_until_ && room_of_picture_)
            room_bps_ = 0;
    }
    if (word.way_clear) {
        const bool inbound =
            reason_ == PauseReason::kInbound || (reason_ == PauseReason::kSign && !sign_way_queued_);
        if (!inbound)
            return Change::kNone;
        // Back at the lowest step, not at the rate before: the member's
        // way in carried our sound in time, which says little of room for
        // more.
        Resume(now);
        // What comes in queued is the member's way's: it pauses nothing
        // here until it comes in time again.
        answered_ = answered_since_update_ = true;
        answered_in_time_ = 0;
        unmeasured_since_answer_ = true;
        return Change::kWayClear;
    }
    if (word.sign_taken_back) {
        if (reason_ != PauseReason::kMemberSign)
            return Change::kNone;
        TakeBackPause();
        return Change::kTakenBack;
    }
    if (Paused()) {
        if (word.steep)
            SignStands();
        if (word.steep || word.queue_s >= FeedbackPace::kQueuedS)
            OurWayQueued();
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
        PauseOnSign(now);
        reason_ = PauseReason::kMemberSign;
        return Change::kPaused;
    }
    return word.queue_s >= FeedbackPace::kQueuedS ? Change::kUpdateNow : Change::kNone;
}

void VideoRateController::OurWayQueued()
{
    if (reason_ == PauseReason::kInbound)
        reason_ = PauseReason::kQueue;
    else if (reason_ == PauseReason::kSign)
        sign_way_queued_ = true;
}

void VideoRateController::SignStands()
{
    if (reason_ == PauseReason::kSign)
        reason_ = sign_way_queued_ ? PauseReason::kQueue : PauseReason::kInbound;
    else if (reason_ == PauseReason::kMemberSign)
        reason_ = PauseReason::kQueue;
    sign_way_queued_ = false;
}

void VideoRateController::PauseForInbound(int64_t picture_bps, double queue_s, RateTime now,
                                          PauseReason reason)
{
    // No word on our own way: a try to come back later is not held
    // against it.
    Pause(reason, false, now);
    target_.Set(kMinBps);
    our_pause_until_ = now + kTogether;
    if (picture_bps <= 0)
        return;
    target_.WayFilledAt(static_cast<int>(picture_bps));
    target_.Unsettle();
    // The member paused on the same narrowing: its picture was cut on our
    // words (it follows them at once) or thins out, and tells no room.
    if (now < member_paused_until_) {
        room_bps_ = 0;
        return;
    }
    room_bps_ = static_cast<int>(picture_bps);
    room_of_picture_ = true;
    const auto window = std::chrono::duration_cast<milliseconds>(std::chrono::duration<double>(queue_s));
    const milliseconds whole{window.count() / kInboundWatchMs * kInboundWatchMs};
    room_until_ = now + std::clamp(whole, kLeastRoomWindow, kMostRoomWindow);
}

int64_t VideoRateController::PictureBefore() const
{
    double most = 0;
    for (const Sample& sample : pictures_bps_)
        most = std::max(most, sample.value);
    return static_cast<int64_t>(most);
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
        if (!SignRoomOpen())
            SignStands();
        else if (reason_ == PauseReason::kSign && moment.newest_queue_s >= 0 &&
                 moment.newest_queue_s < kSignInTimeS && moment.overdue_s <= 0 &&
                 (queue_since_pause_s_ < kSignQueuedS ||
                  moment.picture_recent_bps >= before_pause_.picture_bps * kSignCollapsed))
            TakeBackPause();
        return false;
    }
    if (!heard_ || Paused() || answered_ || !Narrowed(moment))
        return false;
    PauseOnSign(now);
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
    const bool in_time = moment.newest_queue_s >= 0 && moment.newest_queue_s < kQueuedInboundS;
    answered_in_time_ = in_time ? answered_in_time_ + 1 : 0;
    if (answered_in_time_ >= static_cast<int>(kSignWatches))
        answered_ = false;
}

VideoRateController::BeforePause VideoRateController::Current() const
{
    return {target_.Take(), room_bps_, room_until_, PictureBefore()};
}

void VideoRateController::PauseOnSign(RateTime now)
{
    before_pause_ = Current();
    Pause(PauseReason::kSign, false, now);
    target_.Set(kMinBps);
    target_.Unsettle();
    room_until_ = {};
    sign_at_ = now;
    sign_room_bps_.clear();
    sign_room_muted_ = now < member_paused_until_;
    our_pause_until_ = now + kTogether;
}

void VideoRateController::TakeBackPause()
{
    reason_ = PauseReason::kNone;
    sign_way_queued_ = false;
    our_way_alone_ = false;
    sign_at_ = {};
    target_.Restore(before_pause_.target);
    room_bps_ = before_pause_.room_bps;
    room_until_ = before_pause_.room_until;
}

bool VideoRateController::SignRoomOpen() const
{
    return sign_at_ != RateTime{};
}

// Paused on a sign, the queue stood a moment only, and the other's picture,
// paused about as soon, thins out of it before long: what came of it while
// the queue then stood, from when the picture before the narrowing is out
// of the rate's span, tells the room at its middle (its least is the
// thinning tail). A queue that never stood says nothing: the way had room.
void VideoRateController::RoomAfterSign(double queue_s, int64_t picture_bps, RateTime now)
{
    if (sign_at_ == RateTime{})
        return;
    const auto since = now - sign_at_;
    if (Paused() && QueueStands(queue_s) && picture_bps > 0 && !sign_room_muted_ && since > kSignRoomSkip)
        sign_room_bps_.push_back(picture_bps);
    if (since < kSignRoom)
        return;
    sign_at_ = {};
    if (sign_room_bps_.empty())
        return;
    room_bps_ = static_cast<int>(Middle(sign_room_bps_) * kSignRoomShare);
    room_of_picture_ = true;
    target_.WayFilledAt(room_bps_);
    target_.Unsettle();
}

// Seen early, a queue on the way in has stood only a moment: for a moment
// after, while the queue stands (or holds up the sound altogether), what
// comes came through it, the way busy all the time: the least of it tells
// how much room the picture has beside the rest. Not for long: the other,
// told at once, pauses too, and its picture thins out and tells nothing;
// nor once it said it paused of its own accord.
void VideoRateController::RoomThroughQueue(double queue_s, int64_t picture_bps, RateTime now)
{
    if (room_until_ == RateTime{})
        return;
    if (now > room_until_) {
        room_until_ = {};
        return;
    }
    if (!Paused() || !QueueStands(queue_s) || picture_bps <= 0 || picture_bps >= room_bps_)
        return;
    room_bps_ = static_cast<int>(picture_bps);
    room_of_picture_ = true;
    target_.WayFilledAt(room_bps_);
}

// Paused where the lowest step had no room, the next try waits long; but
// the other's picture coming in time for a second at what the lowest step
// needs (at its middle: a key frame's burst comes faster a moment) says
// the way widened: the video comes back at once and climbs quickly to a
// little under that rate. Not where our way out was seen to narrow alone:
// what comes in says nothing of it.
void VideoRateController::RoomAgain(double queue_s, int64_t picture_bps, RateTime now)
{
    const bool in_time = queue_s >= 0 && queue_s < kQueuedInboundS;
    if (!watched_ || !in_time)
        late_at_ = now;
    watched_ = true;
    in_time_bps_.push_back({now, in_time ? static_cast<double>(picture_bps) : -1.0});
    Keep(in_time_bps_, now, kWidened);
    const bool room_window = room_until_ != RateTime{} && now < room_until_;
    if (!Paused() || our_way_alone_ || room_window || SignRoomOpen() || room_bps_ <= 0 ||
        room_bps_ >= kRoomForLowestBps || now - late_at_ < kWidened)
        return;
    std::vector<double> rates;
    for (const Sample& sample : in_time_bps_)
        rates.push_back(sample.value);
    const double middle = Middle(rates);
    if (middle < kRoomForLowestBps)
        return;
    room_bps_ = 0;
    target_.WayFilledAt(static_cast<int>(middle));
    target_.Settled();
    Resume(now);
}

// A way that fills at once carries little of the sound on it: it comes
// seldom, each piece later than the last. Once the last ones came queued,
// the sound overdue since says the queue grew at least that much more;
// sound that stops after coming in time (the sender muted) says nothing.
double VideoRateController::InboundQueue(double queue_s, double overdue_s) const
{
    if (overdue_s <= 0 || inbound_s_.empty())
        return queue_s;
    double least = inbound_s_.front().value;
    for (const Sample& sample : inbound_s_)
        least = std::min(least, sample.value);
    return queue_s < least + kQueuedInboundS ? queue_s : queue_s + overdue_s;
}

VideoStep VideoRateController::Step() const
{
    // Paused on a sign alone, the picture keeps its size: it may go on as
    // it was in a moment.
    if (Paused() && !OnSign())
        return {2, 2, true};
    const int target = OnSign() ? before_pause_.target.target : target_.Bps();
    VideoStep step{2, target >= kFullRateBps ? 1 : 2, Paused()};
    if (target >= kFullSizeBps)
        step.size_divisor = step.rate_divisor = 1;
    return step;
}

bool VideoRateController::ShortlyAfterResume(RateTime now) const
{
    return resumed_at_ != RateTime{} && now - resumed_at_ < kShortResume;
}

int VideoRateController::CleanToResume() const
{
    // Each try on a way too narrow for it fills the queue for seconds, and
    // the sound, strokes and chat behind it wait: such tries are seldom.
    if (room_bps_ > 0 && room_bps_ < kRoomForLowestBps)
        return kNoRoomCleanToResume;
    return std::min(kCleanToResume << failed_resumes_, kMaxCleanToResume);
}

void VideoRateController::UpdatePaused(const RateReport& report, const ReportQueue::Reading& reading,
                                       RateTime now)
{
    // Only the receivers' own reports tell of a clear way; between them
    // nothing is known.
    if (report.received_bps <= 0 && !reading.queueing)
        return;
    // It paused for a queue, and only a queue keeps it paused: loss without
    // one is the line's, which a paused picture would not mend.
    clean_in_a_row_ = !reading.queueing ? clean_in_a_row_ + 1 : 0;
    // Only a queue on our way alone: the round trip's may be the member's
    // way to us.
    if (reading.one_way)
        OurWayQueued();
    if (clean_in_a_row_ >= CleanToResume())
        Resume(now);
}

// Back at the lowest step, whatever paused it: a pause on a sign alone
// ends here too, and the picture no longer keeps the size it had then.
void VideoRateController::Resume(RateTime now)
{
    reason_ = PauseReason::kNone;
    sign_way_queued_ = false;
    our_way_alone_ = false;
    clean_in_a_row_ = 0;
    resumed_at_ = now;
}

void VideoRateController::Pause(PauseReason reason, bool own_queue, RateTime now)
{
    // Paused again soon after coming back: the way had no room yet, so
    // the next try waits longer (the sound paid for this one).
    if (own_queue)
        failed_resumes_ = ShortlyAfterResume(now) ? std::min(failed_resumes_ + 1, kMostFailedResumes) : 0;
    reason_ = reason;
    sign_way_queued_ = false;
    clean_in_a_row_ = 0;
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
        UpdatePaused(report, reading, now);
        return target_.Bps();
    }
    const int before = target_.Bps();
    // A try back that meets a queue before its picture is back at full
    // size: the way that paused it has not widened.
    const bool failed_try = ShortlyAfterResume(now) && before < kFullSizeBps;
    const bool steps_own = reading.steep && target_.StepsOwnQueue(reading.queue_s, now);
    const VideoTarget::Outcome outcome = target_.Update(report, reading, now);
    if (target_.LastPhase() == VideoTarget::Phase::kIncrease && report.received_bps >= kRoomForLowestBps)
        room_bps_ = 0;
    if (!outcome.cut)
        return target_.Bps();
    // Only sent faster than that does what came through tell of the room.
    if (report.received_bps > 0 && outcome.sending_bps >= kRoomForLowestBps) {
        room_bps_ = static_cast<int>(report.received_bps);
        room_of_picture_ = false;
    }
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
