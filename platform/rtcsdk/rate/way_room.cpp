#include "platform/rtcsdk/rate/way_room.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

// A queue on what comes in that stands: a long one, or one that holds up
// the sound altogether (none came a moment ago).
bool RoomQueueStands(double queue_s)
{
    return queue_s < 0 || queue_s >= WayIn::kSteepS;
}

template <typename T>
T MiddleOf(std::vector<T> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}  // namespace

// Only sent faster than the lowest step needs does what came through
// tell of the room.
void WayRoom::Cut(int64_t received_bps, double sending_bps)
{
    if (received_bps <= 0 || sending_bps < VideoRates::kRoomForLowestBps)
        return;
    bps_ = static_cast<int>(received_bps);
    of_picture_ = false;
}

void WayRoom::Increased(int64_t received_bps)
{
    if (received_bps >= VideoRates::kRoomForLowestBps)
        bps_ = 0;
}

// Seen early, a queue on the way in has stood only a moment: for a moment
// after, as long as the queue, what comes came through it. The member
// paused on the same narrowing: its picture was cut on our words (it
// follows them at once) or thins out, and tells no room.
void WayRoom::PausedOnWayIn(int64_t picture_bps, double queue_s, RateTime now)
{
    our_pause_until_ = now + kTogether;
    if (picture_bps <= 0)
        return;
    if (now < member_paused_until_) {
        bps_ = 0;
        return;
    }
    bps_ = static_cast<int>(picture_bps);
    of_picture_ = true;
    const auto window = std::chrono::duration_cast<milliseconds>(std::chrono::duration<double>(queue_s));
    const milliseconds whole{window.count() / WayIn::kWatchMs * WayIn::kWatchMs};
    through_until_ = now + std::clamp(whole, kLeastThrough, kMostThrough);
}

void WayRoom::PausedOnSign(RateTime now)
{
    through_until_ = {};
    sign_at_ = now;
    sign_rates_.clear();
    sign_muted_ = now < member_paused_until_;
    our_pause_until_ = now + kTogether;
}

// The member paused as the way narrowed: its picture thins out of the
// queue and tells nothing of the room. Its word comes through the queue
// it tells of, after we read the room perhaps: a room read of its picture
// since our own pause is forgotten too.
void WayRoom::HeardMember(bool paused, bool sign, bool we_paused, RateTime now)
{
    if (paused)
        through_until_ = {};
    if (!paused && !sign)
        return;
    sign_muted_ = true;
    sign_rates_.clear();
    member_paused_until_ = now + kTogether;
    if (we_paused && now < our_pause_until_ && of_picture_)
        bps_ = 0;
}

void WayRoom::SignTakenBack(const Snapshot& before)
{
    sign_at_ = {};
    bps_ = before.bps;
    through_until_ = before.through_until;
}

WayRoom::Learnt WayRoom::Watched(double queue_s, int64_t picture_bps, bool paused, bool our_way_alone,
                                 RateTime now)
{
    Learnt learnt;
    ThroughQueue(queue_s, picture_bps, paused, now, learnt);
    AfterSign(queue_s, picture_bps, paused, now, learnt);
    Again(queue_s, picture_bps, paused, our_way_alone, now, learnt);
    return learnt;
}

// While the queue stands (or holds up the sound altogether), the way is
// busy all the time: the least of what comes tells how much room the
// picture has beside the rest. Not for long: the other, told at once,
// pauses too, and its picture thins out and tells nothing; nor once it
// said it paused of its own accord.
void WayRoom::ThroughQueue(double queue_s, int64_t picture_bps, bool paused, RateTime now, Learnt& learnt)
{
    if (through_until_ == RateTime{})
        return;
    if (now > through_until_) {
        through_until_ = {};
        return;
    }
    if (!paused || !RoomQueueStands(queue_s) || picture_bps <= 0 || picture_bps >= bps_)
        return;
    bps_ = static_cast<int>(picture_bps);
    of_picture_ = true;
    learnt.filled_at_bps = bps_;
}

// Paused on a sign, the queue stood a moment only, and the other's picture,
// paused about as soon, thins out of it before long: what came of it while
// the queue then stood, from when the picture before the narrowing is out
// of the rate's span, tells the room at its middle (its least is the
// thinning tail). A queue that never stood says nothing: the way had room.
void WayRoom::AfterSign(double queue_s, int64_t picture_bps, bool paused, RateTime now, Learnt& learnt)
{
    if (sign_at_ == RateTime{})
        return;
    const auto since = now - sign_at_;
    if (paused && RoomQueueStands(queue_s) && picture_bps > 0 && !sign_muted_ && since > kSignRoomSkip)
        sign_rates_.push_back(picture_bps);
    if (since < WayIn::kSignSecond)
        return;
    sign_at_ = {};
    if (sign_rates_.empty())
        return;
    bps_ = static_cast<int>(MiddleOf(sign_rates_) * kSignRoomShare);
    of_picture_ = true;
    learnt.filled_at_bps = bps_;
    learnt.unsettle = true;
}

// Paused where the lowest step had no room, the next try waits long; but
// the other's picture coming in time for a second at what the lowest step
// needs (at its middle: a key frame's burst comes faster a moment) says
// the way widened: the video comes back at once and climbs quickly to a
// little under that rate. Not where our way out was seen to narrow alone:
// what comes in says nothing of it.
void WayRoom::Again(double queue_s, int64_t picture_bps, bool paused, bool our_way_alone, RateTime now,
                    Learnt& learnt)
{
    const bool in_time = queue_s >= 0 && queue_s < WayIn::kQueuedS;
    if (!watched_ || !in_time)
        late_at_ = now;
    watched_ = true;
    in_time_bps_.Add(now, in_time ? static_cast<double>(picture_bps) : -1.0);
    const bool through_window = through_until_ != RateTime{} && now < through_until_;
    if (!paused || our_way_alone || through_window || AfterSignOpen() || !NoRoom() ||
        now - late_at_ < kWidened)
        return;
    std::vector<double> rates;
    for (const RecentSamples::Sample& sample : in_time_bps_)
        rates.push_back(sample.value);
    const double middle = MiddleOf(rates);
    if (middle < VideoRates::kRoomForLowestBps)
        return;
    bps_ = 0;
    learnt.filled_at_bps = static_cast<int>(middle);
    learnt.unsettle = false;
    learnt.widened = true;
}

}  // namespace velqo::rtcsdk
