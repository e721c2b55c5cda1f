#include "platform/rtcsdk/video_rate_controller.h"

#include "platform/rtcsdk/feedback_pace.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

// Below this a random loss is borne; above, fewer packets a frame lose
// fewer pictures.
constexpr double kHeavyLoss = 0.08;
constexpr double kCleanLoss = 0.02;
// Above the shortest round trip by this much, a queue is building.
constexpr double kQueueingS = 0.15;
// One way, the receiver sees it sooner and without the other direction.
constexpr double kOneWayQueueingS = 0.1;
// Growth comes with each of the receivers' own reports (every two
// seconds), so paused video is back near its clean rate within half a
// minute of a clear way.
constexpr double kGrowth = 1.5;
constexpr int kMinStepBps = 20000;
constexpr double kCautiousGrowth = 1.15;
constexpr int kCautiousStepBps = 5000;
constexpr double kNearQueue = 0.9;
// Past the rate where the last queue formed by this much, in small clean
// steps, the way counts as wider again: a quick step from nearer it fills
// the way for seconds (half as much again), while a small one makes a queue
// that is found and drained before the sound, strokes and chat wait long.
constexpr double kWiderPast = 1.5;
// Clean intervals after a queue before the target goes near the rate at
// which it formed again: the way that was full a moment ago is probably
// still about as narrow, and each new queue holds up the sound and the
// lesson's strokes and chat.
constexpr int kSettleIntervals = 5;
// How far above the rate actually received the target may climb, unless
// nearly all that was sent arrived.
constexpr double kHeadroom = 1.5;
constexpr double kDelivered = 0.8;
// Congested, the target goes under what got through, the further the
// longer the queue: what waits in it must drain within about a second,
// beside what else comes.
constexpr double kDrain = 0.9;
constexpr double kDrainWithinS = 1.0;
// A queue this long (one way) holds the sound back past what its jitter
// buffer waits: halved, it drains within a few seconds.
constexpr double kLongQueueS = 0.4;
constexpr double kLongQueueCut = 0.5;
// A queue this long (one way) loses the sound outright and holds up all
// else on the way (the lesson's strokes and chat): stepping down a cut at
// a time would leave it full for seconds more, so the video pauses at once.
constexpr double kLostQueueS = 0.45;
// A queue this much longer (one way) than an update before: what we send
// is far more than the way carries, and by the time the reports tell of
// it (they wait in the queues both ways) it is full and drops what else
// shares the way. Cutting step by step would keep it full for seconds.
constexpr double kSteepRiseS = 0.2;
// Updates after a cut while the queue it was made for drains, and how much
// longer it must grow meanwhile to be a new one.
constexpr int kHoldAfterCut = 4;
constexpr double kQueueGrowthS = 0.05;
// A second after a cut the queue must be shorter by this much, or the cut
// was too small: what we send still fills it (each update is half a
// second, and a receiver report comes with most of them; an update
// without one leaves the queue unjudged).
constexpr int kDrainWaitUpdates = 2;
constexpr double kDrainShrinkS = 0.05;
// A queue on what comes in this much longer (one way) than within the span
// before: what comes in queued only a third as long as what went in last,
// so the queue on the way in is three times as long already.
constexpr double kSteepInboundS = 0.15;
constexpr int kInboundSpanMs = 500;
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
constexpr int kSignRoomWatches = 1000 / VideoRateController::kInboundWatchMs;
constexpr int kSignRoomSkip = 300 / VideoRateController::kInboundWatchMs;
// A queue that stood a moment only lets the picture through in bursts of
// what waited in it: of its rate there, this much counts as room.
constexpr double kSignRoomShare = 0.75;
// Sound that came this much later than within the span before already
// waited in a queue (a way's own jitter is far less).
constexpr double kQueuedInboundS = 0.04;
// Watches after such a pause (half a second at most) in which what comes
// of the picture came through the standing queue.
constexpr int kRoomWatches = 500 / VideoRateController::kInboundWatchMs;
// Updates (twice a second) without any report.
constexpr int kUnheardUpdates = 4;
// Video paused again within this many intervals of coming back had no room.
constexpr int kShortResume = 20;
// Updates after a step up in which a queue that grows steeply is the
// step's own: the encoder follows within half a second, the member sees
// the queue grow over half a second more and says so at once, and the
// next step comes with the next report, two seconds on. The member's
// words on the queue (one each half second while it stands) update too,
// so the count runs faster once it does.
constexpr int kStepShowsUpdates = 8;
// A member's word comes through the queue it tells of (a home's link holds
// up to about two seconds): its pause and ours within this many watches
// of each other were on one narrowing.
constexpr int kTogetherWatches = 3000 / VideoRateController::kInboundWatchMs;
// Watches of the other's picture that come in time before they tell of a
// way that has room again.
constexpr int kWidenedWatches = 1000 / VideoRateController::kInboundWatchMs;

// A queue on what comes in that stands: a long one, or one that holds up
// the sound altogether (none came a moment ago).
bool QueueStands(double queue_s)
{
    return queue_s < 0 || queue_s >= kSteepInboundS;
}

}  // namespace

VideoRateController::VideoRateController(int max_bps, int start_bps)
    : max_bps_(std::max(max_bps, kMinBps)), target_(start_bps > 0 ? start_bps : max_bps_)
{
    target_ = std::clamp(target_, kMinBps, max_bps_);
}

void VideoRateController::NoteRoundTrip(double round_trip_s)
{
    if (round_trip_s > 0 && (shortest_round_trip_s_ <= 0 || round_trip_s < shortest_round_trip_s_))
        shortest_round_trip_s_ = round_trip_s;
}

bool VideoRateController::Queueing(const RateReport& report) const
{
    return report.queue_delay_s > kOneWayQueueingS ||
           (report.round_trip_s > 0 && report.round_trip_s > shortest_round_trip_s_ + kQueueingS);
}

double VideoRateController::QueueSeconds(const RateReport& report) const
{
    const double round_trip = report.round_trip_s > 0 ? report.round_trip_s - shortest_round_trip_s_ : 0;
    return std::max(report.queue_delay_s, round_trip / 2);
}

// A queue much longer than the update before's: only a measure against a
// measure (a round trip unknown a moment ago tells of no growth; one not
// measured anew since is still the last measure).
bool VideoRateController::SteepRise(const RateReport& report)
{
    // The receiver's own report measured the queue one way, none included.
    const bool measured = report.round_trip_s > 0 || report.queue_delay_s > 0 || report.received_bps > 0;
    if (!measured && report.round_trip_unchanged)
        return false;
    const bool steep = measured && last_queue_s_ >= 0 && QueueSeconds(report) > last_queue_s_ + kSteepRiseS;
    last_queue_s_ = measured ? QueueSeconds(report) : -1;
    return steep;
}

bool VideoRateController::WatchInbound(double queue_s, int64_t picture_bps, double overdue_s)
{
    InboundMoment moment;
    moment.queue_s = queue_s;
    moment.newest_queue_s = queue_s;
    moment.picture_bps = picture_bps;
    moment.picture_recent_bps = picture_bps;
    moment.overdue_s = overdue_s;
    return WatchInbound(moment);
}

// Only a queue that grew steeply at two watches in a row counts: a burst
// of packets (a key frame) queued for a moment has drained by then. The
// video pauses for it only once the call is heard from (the arrival of its
// first packets says nothing of a way that narrowed).
bool VideoRateController::WatchInbound(const InboundMoment& moment)
{
    const int64_t picture_bps = moment.picture_bps;
    member_paused_watches_ = std::max(member_paused_watches_ - 1, 0);
    our_pause_watches_ = std::max(our_pause_watches_ - 1, 0);
    RoomThroughQueue(moment.queue_s, picture_bps);
    RoomAfterSign(moment.queue_s, picture_bps);
    RoomAgain(moment.queue_s, picture_bps);
    NoteAnswered(moment);
    const bool sign = SettleSign(moment);
    // Held up, the sound still counts as in time at its last coming.
    if (moment.newest_queue_s >= 0 && moment.overdue_s < kSignOverdueS) {
        newest_s_.push_back(moment.newest_queue_s);
        if (newest_s_.size() > kSignWatches)
            newest_s_.pop_front();
    }
    pictures_bps_.push_back(picture_bps);
    if (pictures_bps_.size() > static_cast<size_t>(1000 / kInboundWatchMs))
        pictures_bps_.pop_front();
    if (moment.queue_s < 0)
        return sign;
    way_in_s_ = way_in_s_ < 0 ? moment.queue_s : std::min(way_in_s_, moment.queue_s);
    const double queue_s = InboundQueue(moment.queue_s, moment.overdue_s);
    const bool rising = !inbound_s_.empty() &&
                        queue_s > *std::min_element(inbound_s_.begin(), inbound_s_.end()) + kSteepInboundS;
    const bool steep = rising && inbound_rising_ && queue_s >= inbound_s_.back();
    if (steep)
        on_sign_ = false;
    inbound_rising_ = rising;
    inbound_s_.push_back(queue_s);
    if (inbound_s_.size() > static_cast<size_t>(kInboundSpanMs / kInboundWatchMs))
        inbound_s_.pop_front();
    if (!steep || !heard_ || paused_ || answered_)
        return steep || sign;
    PauseForInbound(picture_bps, queue_s);
    inbound_pause_ = true;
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

VideoRateController::Word VideoRateController::Told(const ToldWay& word)
{
    if (word.paused)
        room_watches_ = 0;
    // The member paused as the way narrowed: its picture thins out of the
    // queue and tells nothing of the room (taken for it, a way of 150 kb/s
    // looked too narrow for the lowest step, and both members waited a
    // minute for the other's picture to come wide). Its word comes through
    // the queue it tells of, after we read the room perhaps: a room read
    // of its picture since our own pause on what came in is forgotten too.
    if (word.paused || word.sign) {
        sign_room_muted_ = true;
        sign_room_bps_.clear();
        member_paused_watches_ = kTogetherWatches;
        if (paused_ && our_pause_watches_ > 0 && room_of_picture_)
            room_bps_ = 0;
    }
    if (word.way_clear) {
        if (!paused_ || !inbound_pause_)
            return Word::kWaits;
        // Back at the lowest step, not at the rate before: the member's
        // way in carried our sound in time, which says little of room for
        // more (a way that narrowed both ways can let a burst through
        // first, and its queue show only once our video comes again).
        Resume();
        // What comes in queued is the member's way's: it pauses nothing
        // here until it comes in time again.
        answered_ = answered_since_update_ = true;
        answered_in_time_ = 0;
        unmeasured_since_answer_ = true;
        return Word::kWayClear;
    }
    if (word.sign_taken_back) {
        if (!on_sign_ || !peer_sign_ || !paused_)
            return Word::kWaits;
        TakeBackPause();
        return Word::kTakenBack;
    }
    if (paused_) {
        // The queue shows: a pause on a sign is the way's now, and so is
        // one on what came in once our own way shows a queue.
        if (word.steep)
            on_sign_ = false;
        if (word.steep || word.queue_s >= FeedbackPace::kQueuedS)
            inbound_pause_ = false;
        return Word::kWaits;
    }
    if (word.steep) {
        if (StepsOwnQueue(word.queue_s))
            return Word::kUpdateNow;
        PauseForInbound(0);
        return Word::kPaused;
    }
    if (word.sign) {
        PauseOnSign();
        peer_sign_ = true;
        inbound_pause_ = false;
        return Word::kPaused;
    }
    return word.queue_s >= FeedbackPace::kQueuedS ? Word::kUpdateNow : Word::kWaits;
}

void VideoRateController::PauseForInbound(int64_t picture_bps, double queue_s)
{
    // No word on our own way: a try to come back later is not held
    // against it.
    Pause(false);
    target_ = kMinBps;
    our_pause_watches_ = kTogetherWatches;
    if (picture_bps > 0) {
        queued_at_bps_ = static_cast<int>(picture_bps);
        clean_since_queue_ = 0;
        // The member paused on the same narrowing: its picture was cut on
        // our words (it follows them at once) or thins out, and tells no
        // room (read as room, 60 kb/s of a way of 150 had both members
        // wait a minute for the other's picture, which neither sent).
        if (member_paused_watches_ > 0) {
            room_bps_ = 0;
            return;
        }
        room_bps_ = queued_at_bps_;
        room_of_picture_ = true;
        room_watches_ = std::clamp(static_cast<int>(queue_s * 1000) / kInboundWatchMs, 1, kRoomWatches);
    }
}

int64_t VideoRateController::PictureBefore() const
{
    return pictures_bps_.empty() ? 0 : *std::max_element(pictures_bps_.begin(), pictures_bps_.end());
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
bool VideoRateController::SettleSign(const InboundMoment& moment)
{
    if (on_sign_) {
        // Past the moment it watches the room in, the sign is the way's: the
        // other's picture coming wide again later (its own video back)
        // takes nothing back. A member's sign is its own to take back: what
        // comes in here says nothing of our way to it. Sound that was held
        // up but never came queued was lost on the way, not queued on it
        // (a lossy line): the member, paused on our word, sends no picture
        // to judge by, and its sound in time is enough.
        queue_since_pause_s_ = std::max(queue_since_pause_s_, moment.newest_queue_s);
        if (!paused_ || sign_room_watches_ <= 0)
            on_sign_ = false;
        else if (!peer_sign_ && moment.newest_queue_s >= 0 && moment.newest_queue_s < kSignInTimeS &&
                 moment.overdue_s <= 0 &&
                 (queue_since_pause_s_ < kSignQueuedS ||
                  moment.picture_recent_bps >= before_pause_.picture_bps * kSignCollapsed))
            TakeBackPause();
        return false;
    }
    if (!heard_ || paused_ || answered_ || !Narrowed(moment))
        return false;
    PauseOnSign();
    queue_since_pause_s_ = moment.newest_queue_s;
    // Until the queue tells the room: the way now carries at most what
    // the picture came at as it narrowed.
    queued_at_bps_ = static_cast<int>(PictureBefore() * kSignCollapsed);
    return true;
}

// After a member's answer that our way is clear, until the sound comes in
// time again at a few watches in a row.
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
    return {target_, queued_at_bps_, room_bps_, clean_since_queue_, room_watches_, PictureBefore()};
}

void VideoRateController::PauseOnSign()
{
    before_pause_ = Current();
    on_sign_ = true;
    peer_sign_ = false;
    Pause(false);
    inbound_pause_ = true;
    target_ = kMinBps;
    clean_since_queue_ = 0;
    room_watches_ = 0;
    sign_room_watches_ = kSignRoomWatches;
    sign_room_bps_.clear();
    sign_room_muted_ = member_paused_watches_ > 0;
    our_pause_watches_ = kTogetherWatches;
}

void VideoRateController::TakeBackPause()
{
    on_sign_ = false;
    inbound_pause_ = false;
    our_way_alone_ = false;
    sign_room_watches_ = 0;
    paused_ = false;
    target_ = before_pause_.target;
    queued_at_bps_ = before_pause_.queued_at_bps;
    room_bps_ = before_pause_.room_bps;
    clean_since_queue_ = before_pause_.clean_since_queue;
    room_watches_ = before_pause_.room_watches;
}

// Paused on a sign, the queue stood a moment only, and the other's picture,
// paused about as soon, thins out of it before long: what came of it while
// the queue then stood, from when the picture before the narrowing is out
// of the rate's span, tells the room at its middle (its least is the
// thinning tail). A queue that never stood says nothing: the way had room.
void VideoRateController::RoomAfterSign(double queue_s, int64_t picture_bps)
{
    if (sign_room_watches_ <= 0)
        return;
    --sign_room_watches_;
    const bool standing = QueueStands(queue_s);
    if (paused_ && standing && picture_bps > 0 && !sign_room_muted_ &&
        sign_room_watches_ < kSignRoomWatches - kSignRoomSkip)
        sign_room_bps_.push_back(picture_bps);
    if (sign_room_watches_ > 0 || sign_room_bps_.empty())
        return;
    std::nth_element(sign_room_bps_.begin(), sign_room_bps_.begin() + sign_room_bps_.size() / 2,
                     sign_room_bps_.end());
    room_bps_ = static_cast<int>(sign_room_bps_[sign_room_bps_.size() / 2] * kSignRoomShare);
    room_of_picture_ = true;
    queued_at_bps_ = room_bps_;
    clean_since_queue_ = 0;
}

// Seen early, a queue on the way in has stood only a moment: what came of
// the picture just before was partly let through before the way filled.
// For a moment after, while the queue stands (or holds up the sound
// altogether), what comes came through it, the way busy all the time: the
// least of it tells how much room the picture has beside the rest. Not
// for long: the other, told at once, pauses too, and once what it sent
// before came through the queue (as long as the queue is), its picture
// thins out and tells nothing; nor once it said it paused of its own
// accord (its word comes behind its last picture).
void VideoRateController::RoomThroughQueue(double queue_s, int64_t picture_bps)
{
    if (room_watches_ <= 0)
        return;
    --room_watches_;
    const bool standing = QueueStands(queue_s);
    if (!paused_ || !standing || picture_bps <= 0 || picture_bps >= room_bps_)
        return;
    room_bps_ = static_cast<int>(picture_bps);
    room_of_picture_ = true;
    queued_at_bps_ = room_bps_;
}

// Paused where the lowest step had no room, the next try waits long (a
// try fills the way for seconds); but the other's picture coming in time
// for a second at what the lowest step needs (at its middle: a key frame's
// burst comes faster a moment) says the way widened (a home's link does
// so both ways): the video comes back at once and climbs quickly to a
// little under that rate, then feels its way past it. Not where our way
// out was seen to narrow alone: what comes in says nothing of it.
void VideoRateController::RoomAgain(double queue_s, int64_t picture_bps)
{
    const bool in_time = queue_s >= 0 && queue_s < kQueuedInboundS;
    in_time_bps_.push_back(in_time ? picture_bps : -1);
    if (in_time_bps_.size() > static_cast<size_t>(kWidenedWatches))
        in_time_bps_.pop_front();
    if (!paused_ || our_way_alone_ || room_watches_ > 0 || sign_room_watches_ > 0 || room_bps_ <= 0 ||
        room_bps_ >= kRoomForLowestBps || in_time_bps_.size() < static_cast<size_t>(kWidenedWatches) ||
        *std::min_element(in_time_bps_.begin(), in_time_bps_.end()) < 0)
        return;
    std::vector<int64_t> rates(in_time_bps_.begin(), in_time_bps_.end());
    std::nth_element(rates.begin(), rates.begin() + rates.size() / 2, rates.end());
    const int64_t middle = rates[rates.size() / 2];
    if (middle < kRoomForLowestBps)
        return;
    room_bps_ = 0;
    queued_at_bps_ = static_cast<int>(middle);
    clean_since_queue_ = kSettleIntervals;
    Resume();
}

// A way that fills at once carries little of the sound on it: it comes
// seldom, each piece later than the last. Once the last ones came queued,
// the sound overdue since says the queue grew at least that much more;
// sound that stops after coming in time (the sender muted) says nothing.
double VideoRateController::InboundQueue(double queue_s, double overdue_s) const
{
    if (overdue_s <= 0 || inbound_s_.empty() ||
        queue_s < *std::min_element(inbound_s_.begin(), inbound_s_.end()) + kQueuedInboundS)
        return queue_s;
    return queue_s + overdue_s;
}

// Just after a cut the reports still tell of the queue it drains: only a
// queue that grew past the one cut for asks for another cut meanwhile.
bool VideoRateController::Draining(const RateReport& report) const
{
    if (hold_ <= 0 || QueueSeconds(report) > cut_queue_s_ + kQueueGrowthS)
        return false;
    return kHoldAfterCut - hold_ < kDrainWaitUpdates || QueueSeconds(report) < cut_queue_s_ - kDrainShrinkS;
}

// A queue still growing just after a cut needs another, smaller one: the
// first did not show yet in the reports. One that did not shrink a second
// later is as long as a new one.
bool VideoRateController::LongQueue(const RateReport& report) const
{
    return kHoldAfterCut - hold_ >= kDrainWaitUpdates &&
           (report.queue_delay_s > kLongQueueS ||
            (report.round_trip_s > 0 && report.round_trip_s > shortest_round_trip_s_ + 2 * kLongQueueS));
}

double VideoRateController::DrainShare(const RateReport& report) const
{
    if (LongQueue(report))
        return kLongQueueCut;
    return std::clamp(1.0 - QueueSeconds(report) / kDrainWithinS, kLongQueueCut, kDrain);
}

bool VideoRateController::Clean(const RateReport& report) const
{
    return report.received_bps > 0 && report.fraction_lost < kCleanLoss;
}

// A clean interval's growth. Up to a little under where the last queue
// formed it is quick; there it waits a few clean intervals, then feels its
// way past it a few small steps at a time instead of refilling the queue at
// once, until they say the way widened.
double VideoRateController::Grown()
{
    const double quick = std::max(target_ * kGrowth, static_cast<double>(target_ + kMinStepBps));
    if (queued_at_bps_ <= 0 || target_ >= queued_at_bps_ * kWiderPast)
        return quick;
    // Whole bits a second, as the target: a target just under it by a
    // fraction must not stay under it for good.
    const int below = static_cast<int>(queued_at_bps_ * kNearQueue);
    if (target_ < below || clean_since_queue_ < kSettleIntervals)
        return std::max(static_cast<double>(target_), std::min(quick, static_cast<double>(below)));
    return std::max(target_ * kCautiousGrowth, static_cast<double>(target_ + kCautiousStepBps));
}

VideoStep VideoRateController::Step() const
{
    // Paused on a sign alone, the picture keeps its size: it may go on as
    // it was in a moment.
    if (paused_ && !on_sign_)
        return {2, 2, true};
    const int target = on_sign_ ? before_pause_.target : target_;
    VideoStep step{2, target >= kFullRateBps ? 1 : 2, paused_};
    if (target >= kFullSizeBps)
        step.size_divisor = step.rate_divisor = 1;
    return step;
}

// The way carried the rate before the step, from a size the picture keeps
// when cut: a cut drains the step's queue. A queue no sound waits through
// still pauses it.
bool VideoRateController::StepsOwnQueue(double queue_s) const
{
    return !paused_ && since_step_ <= kStepShowsUpdates && step_from_bps_ >= kFullSizeBps &&
           queue_s <= kLostQueueS;
}

int VideoRateController::CleanToResume() const
{
    // Each try on a way too narrow for it fills the queue for seconds, and
    // the sound, strokes and chat behind it wait: such tries are seldom.
    if (room_bps_ > 0 && room_bps_ < kRoomForLowestBps)
        return kNoRoomCleanToResume;
    return std::min(kCleanToResume << failed_resumes_, kMaxCleanToResume);
}

void VideoRateController::UpdatePaused(const RateReport& report, bool queueing)
{
    // Only the receivers' own reports tell of a clear way; between them
    // nothing is known.
    if (report.received_bps <= 0 && !queueing)
        return;
    // It paused for a queue, and only a queue keeps it paused: loss without
    // one is the line's, which a paused picture would not mend (on a lossy
    // line no interval is ever clean).
    clean_in_a_row_ = !queueing ? clean_in_a_row_ + 1 : 0;
    // Only a queue on our way alone: the round trip's may be the member's
    // way to us.
    if (report.queue_delay_s > kOneWayQueueingS)
        inbound_pause_ = false;
    if (clean_in_a_row_ >= CleanToResume())
        Resume();
}

// Back at the lowest step, whatever paused it: a pause on a sign alone
// ends here too, and the picture no longer keeps the size it had then.
void VideoRateController::Resume()
{
    paused_ = false;
    on_sign_ = false;
    inbound_pause_ = false;
    our_way_alone_ = false;
    clean_in_a_row_ = 0;
    since_resume_ = 0;
}

void VideoRateController::Pause(bool own_queue)
{
    // Paused again soon after coming back: the way had no room yet, so
    // the next try waits longer (the sound paid for this one).
    if (own_queue) {
        failed_resumes_ = since_resume_ < kShortResume ? failed_resumes_ + 1 : 0;
        failed_resumes_ = std::min(failed_resumes_, 8);
    }
    paused_ = true;
    inbound_pause_ = false;
    clean_in_a_row_ = 0;
    hold_ = 0;
}

// Nothing comes back any more (webrtcbin's reports are gone, their source
// timed out, and the receivers' own are older than they may be): what we
// send may be what stops it, so the target drops by a third, once each
// time the silence lasts as long again.
bool VideoRateController::Unheard(const RateReport& report)
{
    if (report.reported) {
        heard_ = true;
        unheard_ = 0;
        return false;
    }
    // Nothing sent, nothing to report on (the camera is off).
    if (!heard_ || report.sent_bps <= 0 || ++unheard_ < kUnheardUpdates)
        return false;
    unheard_ = 0;
    return true;
}

// What got through as the queue formed; a report that does not say (the
// round trip's alone, or the receiver's word on its queue) leaves what got
// through last of the video, unless the target is lower.
int VideoRateController::QueuedAt(const RateReport& report) const
{
    if (report.received_bps > 0)
        return static_cast<int>(report.received_bps);
    return last_received_bps_ > 0 ? std::min(last_received_bps_, target_) : target_;
}

int VideoRateController::Update(const RateReport& given)
{
    RateReport report = given;
    NoteRoundTrip(report.round_trip_s);
    // Answered that our way is clear, a longer round trip is the member's
    // way to us: only the member's own measure of ours counts, until one
    // came (the round trips that come before were timed through that way,
    // queued until a moment ago). So too where the receiver's own report
    // of the interval measured our way: beside it, a longer round trip is
    // the way back (the member's way up queued), which our video does not
    // fill, and pausing it mends nothing. A report read just after the
    // member's sound came in time again may have crossed its way while it
    // was still queued: answered at any moment since the last update counts.
    if (report.received_bps > 0)
        unmeasured_since_answer_ = false;
    // A report read now came in since the last update, through the queue
    // the member's sound came in through meanwhile (at every watch): a
    // round trip that grew by as much is the way back's (the member's try
    // to come back fills it), and only what it grew beyond may be our
    // way's. Taken as ours, it paused our video just back at its lowest
    // step as a try that had no room.
    const double way_in_s = TakeWayInQueue();
    if (report.round_trip_s > 0 && way_in_s > 0)
        report.round_trip_s = std::max(report.round_trip_s - way_in_s, shortest_round_trip_s_);
    const bool answered = answered_ || answered_since_update_;
    answered_since_update_ = answered_;
    if (answered || unmeasured_since_answer_ || report.received_bps > 0)
        report.round_trip_s = 0;
    if (Unheard(report) && !paused_) {
        target_ = std::max(target_ * 2 / 3, kMinBps);
        return target_;
    }
    if (!report.reported)
        return target_;
    const bool queueing = Queueing(report);
    const bool cut = queueing && !Draining(report);
    const bool steep = SteepRise(report);
    const bool heavy_loss = report.fraction_lost > kHeavyLoss;
    if (!queueing && Clean(report))
        ++clean_since_queue_;
    if (paused_) {
        UpdatePaused(report, queueing);
        return target_;
    }
    since_resume_ = std::min(since_resume_ + 1, kShortResumeNever);
    since_step_ = std::min(since_step_ + 1, kShortResumeNever);
    double target = target_;
    // A cut starts from what the encoder really sends (a still picture
    // sends less than its target): a cut of the target alone might change
    // nothing on the way.
    const double sending = report.sent_bps > 0 ? std::min<double>(target, report.sent_bps) : target;
    if (heavy_loss) {
        // Loss without a queue is the line's: fewer bits would not mend it,
        // so it takes the picture no lower than its full size needs.
        target = std::max(target * (1.0 - 0.5 * std::min(report.fraction_lost, 1.0)),
                          std::min(static_cast<double>(target_), static_cast<double>(kFullSizeBps)));
    } else if (cut) {
        target = sending * (LongQueue(report) ? kLongQueueCut : 5.0 / 6.0);
    } else if (!queueing && Clean(report) && hold_ <= 0) {
        // Not while a cut's queue drains: a report between says little of
        // a way that was full a moment ago.
        target = Grown();
        if (report.received_bps >= kRoomForLowestBps)
            room_bps_ = 0;
        // What was sent got through: the encoder, not the way, keeps the
        // rate low (a still picture, a small one), and the target may grow.
        const bool delivered = report.sent_bps > 0 && report.received_bps >= report.sent_bps * kDelivered;
        if (!delivered)
            target =
                std::min(target, std::max(static_cast<double>(target_), report.received_bps * kHeadroom));
    }
    if (cut) {
        queued_at_bps_ = QueuedAt(report);
        // Only sent faster than that does what came through tell of the room.
        if (report.received_bps > 0 && sending >= kRoomForLowestBps) {
            room_bps_ = static_cast<int>(report.received_bps);
            room_of_picture_ = false;
        }
        clean_since_queue_ = 0;
        // The sound and the rest share the way, so a long queue only drains
        // in time well under what got through. A receiver that tells of a
        // queue at once does not say what got through: the last report
        // that did stands for it (cut by a sixth alone, such a queue went
        // on growing).
        target = std::min(target, queued_at_bps_ * DrainShare(report));
        cut_queue_s_ = QueueSeconds(report);
        hold_ = kHoldAfterCut;
    } else if (hold_ > 0) {
        --hold_;
    }
    // Already at the lowest and still a queue, or a queue no sound can
    // wait through: only the pause is left. So too for a try back that
    // meets a queue before its picture is back at full size: the way that
    // paused it has not widened, and stepping down through the lowest
    // steps holds the queue (and the strokes and chat in it) for seconds.
    const bool failed_try = since_resume_ < kShortResume && target_ < kFullSizeBps;
    const bool steps_own = steep && StepsOwnQueue(QueueSeconds(report));
    if (cut &&
        (target_ == kMinBps || (steep && !steps_own) || QueueSeconds(report) > kLostQueueS || failed_try)) {
        // It comes back at the lowest, whatever it paused at.
        Pause(true);
        target = kMinBps;
    }
    NoteReceived(report);
    const int before = target_;
    target_ = std::clamp(static_cast<int>(target), kMinBps, max_bps_);
    if (target_ > before && !paused_) {
        step_from_bps_ = before;
        since_step_ = 0;
    }
    return target_;
}

// The least the sound came queued at the watches since the last update
// (0 where there was none: nothing is known).
double VideoRateController::TakeWayInQueue()
{
    const double least = std::max(way_in_s_, 0.0);
    way_in_s_ = -1;
    return least;
}

void VideoRateController::NoteReceived(const RateReport& report)
{
    if (report.received_bps > 0)
        last_received_bps_ = static_cast<int>(report.received_bps);
}

}  // namespace velqo::rtcsdk
