#pragma once

#include "platform/rtcsdk/rate/rate_inputs.h"
#include "platform/rtcsdk/rate/recent_samples.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velqo::rtcsdk {

// The room on the way: what came through it as it last filled, of our
// video as we cut for its queue or of the member's picture through a
// queue on what comes in. It is formed only where it tells of the room
// (we sent more than the lowest step needs; the queue stood, the picture
// came through it) and forgotten where the picture was cut on our words
// or thinned out (the member paused on the same narrowing), once the way
// carried more, and once the member's picture comes wide again.
class WayRoom {
public:
    // A member's word comes through the queue it tells of (a home's link
    // holds up to about two seconds): its pause and ours this close were
    // on one narrowing.
    static constexpr milliseconds kTogether{3000};
    // After our sign, what comes of the picture tells the room from when
    // the picture before the narrowing is out of its rate's span (0.3 s).
    static constexpr milliseconds kSignRoomSkip{300};
    // A queue that stood a moment only lets the picture through in bursts
    // of what waited in it: of its rate there, this much counts as room.
    static constexpr double kSignRoomShare = 0.75;
    // After our pause on a steep queue on the way in, as long as the queue
    // then (in whole watches, within these bounds), what comes of the
    // picture came through the standing queue.
    static constexpr milliseconds kLeastThrough{WayIn::kWatchMs};
    static constexpr milliseconds kMostThrough{500};
    // The other's picture in time this long tells of a way with room again.
    static constexpr milliseconds kWidened{1000};

    int Bps() const { return bps_; }
    // The way filled under less than the lowest step needs beside the sound.
    bool NoRoom() const { return bps_ > 0 && bps_ < VideoRates::kRoomForLowestBps; }

    // A cut for a queue on our way, sending this much: what got through.
    void Cut(int64_t received_bps, double sending_bps);
    // A step up, with this much getting through.
    void Increased(int64_t received_bps);
    // We paused on a steep queue on what comes in, the member's picture
    // coming at picture_bps (0: a member's word paused it).
    void PausedOnWayIn(int64_t picture_bps, double queue_s, RateTime now);
    // We paused on our sign of a narrowed way.
    void PausedOnSign(RateTime now);
    // A member's word that it paused, or signed a narrowed way (we_paused:
    // our video is paused as it comes).
    void HeardMember(bool paused, bool sign, bool we_paused, RateTime now);
    // Whether the second after our sign is still being read.
    bool AfterSignOpen() const { return sign_at_ != RateTime{}; }

    struct Snapshot {
        int bps = 0;
        RateTime through_until{};
    };
    Snapshot Take() const { return {bps_, through_until_}; }
    // Our sign taken back: the room as it was before it.
    void SignTakenBack(const Snapshot& before);

    // What a watch taught of the way.
    struct Learnt {
        std::optional<int> filled_at_bps;  // the rate at which it filled
        bool unsettle = false;             // far from it: the target climbs with care
        bool widened = false;              // room again: back at once, quick to that rate
    };
    // At each watch on what comes in: the queue the member's sound came in
    // with (-1: none came), its picture's rate.
    Learnt Watched(double queue_s, int64_t picture_bps, bool paused, bool our_way_alone, RateTime now);

private:
    void ThroughQueue(double queue_s, int64_t picture_bps, bool paused, RateTime now, Learnt& learnt);
    void AfterSign(double queue_s, int64_t picture_bps, bool paused, RateTime now, Learnt& learnt);
    void Again(double queue_s, int64_t picture_bps, bool paused, bool our_way_alone, RateTime now,
               Learnt& learnt);

    // What came through a way that filled under us sending more (0: not
    // known, or the way carried more since).
    int bps_ = 0;
    bool of_picture_ = false;   // read of the member's picture, not of ours
    RateTime through_until_{};  // while the picture through the queue tells the room
    // Our pause on a sign, and the picture's rates read within its second.
    RateTime sign_at_{};
    std::vector<int64_t> sign_rates_;
    bool sign_muted_ = false;  // the member paused too: no room is told
    // The other's picture at the watches of the last second (-1: late),
    // and the last watch it came late at.
    RecentSamples in_time_bps_{kWidened};
    RateTime late_at_{};
    bool watched_ = false;
    // Until when the member's word that it paused (or its sign), and our
    // pause on what came in or on a sign, count as on one narrowing.
    RateTime member_paused_until_{};
    RateTime our_pause_until_{};
};

}  // namespace velqo::rtcsdk
