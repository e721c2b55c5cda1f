// The room on the way: how it is formed, read and forgotten.
#include "platform/rtcsdk/rate/way_room.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velqo::test {
namespace {

using namespace rtcsdk;
using namespace std::chrono_literals;

const RateTime kRoomFirst = RateTime{} + std::chrono::hours(1);
constexpr auto kWatch = std::chrono::milliseconds(WayIn::kWatchMs);

// What came of our video as we cut for a queue tells the room only where
// we sent more than the lowest step needs; a step up past it forgets it.
TEST(WayRoom, OurCutTellsTheRoomOnlyWhereWeSentMoreThanTheLowestNeeds)
{
    struct Case {
        const char* what;
        int64_t received_bps;
        double sending_bps;
        int room_bps;
    };
    // clang-format off
    const Case cases[] = {
        {"45 of 400 kb/s came",         45000, 400000, 45000},
        {"45 of 60 kb/s came",          45000, 60000,  45000},
        {"45 of 59 kb/s came",          45000, 59000,  0},
        {"nothing said of what came",   0,     400000, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        WayRoom room;
        room.Cut(c.received_bps, c.sending_bps);
        EXPECT_EQ(room.Bps(), c.room_bps) << c.what;
        EXPECT_EQ(room.NoRoom(), c.room_bps > 0) << c.what;
    }
    WayRoom room;
    room.Cut(45000, 400000);
    room.Increased(59000);
    EXPECT_EQ(room.Bps(), 45000) << "not past what the lowest step needs";
    room.Increased(60000);
    EXPECT_EQ(room.Bps(), 0);
}

// Paused on a queue grown steeply on the way in, the member's picture came
// through it: the room, lowered by what comes through the standing queue
// for as long as the queue was (in whole watches, 50 ms to half a second),
// not after it nor through a queue that drained.
TEST(WayRoom, ThePictureThroughAQueueOnTheWayInTellsTheRoomAsLongAsTheQueue)
{
    struct Case {
        const char* what;
        double queue_s;  // when we paused
        std::chrono::milliseconds after;
        double queue_then_s;
        int room_bps;
    };
    // clang-format off
    const Case cases[] = {
        {"within a queue of 0.2 s",       0.2,  200ms,  0.3,  50000},
        {"past it",                       0.2,  250ms,  0.3,  90000},
        {"the sound held up altogether",  0.2,  100ms,  -1.0, 50000},
        {"through a queue that drained",  0.2,  100ms,  0.1,  90000},
        {"a queue of 0.01 s: one watch",  0.01, 50ms,   0.3,  50000},
        {"a queue of 0.01 s, past it",    0.01, 100ms,  0.3,  90000},
        {"a queue of 2 s: half a second", 2.0,  500ms,  0.3,  50000},
        {"a queue of 2 s, past that",     2.0,  550ms,  0.3,  90000},
    };
    // clang-format on
    for (const Case& c : cases) {
        WayRoom room;
        room.PausedOnWayIn(90000, c.queue_s, kRoomFirst);
        ASSERT_EQ(room.Bps(), 90000) << c.what;
        for (auto at = kWatch; at < c.after; at += kWatch)
            room.Watched(c.queue_then_s, 95000, true, false, kRoomFirst + at);
        const WayRoom::Learnt learnt = room.Watched(c.queue_then_s, 50000, true, false, kRoomFirst + c.after);
        EXPECT_EQ(room.Bps(), c.room_bps) << c.what;
        EXPECT_EQ(learnt.filled_at_bps.has_value(), c.room_bps == 50000) << c.what;
    }
    // Our own word paused the video (no picture read): the room is not
    // formed.
    WayRoom told;
    told.PausedOnWayIn(0, 0.3, kRoomFirst);
    told.Watched(0.3, 50000, true, false, kRoomFirst + kWatch);
    EXPECT_EQ(told.Bps(), 0);
}

// A member's word comes through the queue it tells of (up to about two
// seconds on a home's link): its pause and ours within three seconds were
// on one narrowing, and its picture, cut on our words or thinning, tells
// no room, whichever came first. Further apart, each stands alone.
TEST(WayRoom, AMembersPauseWithinThreeSecondsOfOursLeavesTheRoomUnknown)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds member_after;  // its word after our pause (negative: before)
        int room_bps;
    };
    // clang-format off
    const Case cases[] = {
        {"its word 2.5 s after our pause",  2500ms,  0},
        {"its word 3.5 s after our pause",  3500ms,  55000},
        {"its word 2.5 s before our pause", -2500ms, 0},
        {"its word 3.5 s before our pause", -3500ms, 55000},
    };
    // clang-format on
    for (const Case& c : cases) {
        WayRoom room;
        const RateTime ours = kRoomFirst + 10s;
        if (c.member_after < 0ms)
            room.HeardMember(true, false, false, ours + c.member_after);
        room.PausedOnWayIn(55000, 0.3, ours);
        if (c.member_after > 0ms)
            room.HeardMember(true, false, true, ours + c.member_after);
        EXPECT_EQ(room.Bps(), c.room_bps) << c.what;
    }
    // A room measured of our own video stays: only the member's picture
    // was cut on our words.
    WayRoom ours;
    ours.Cut(45000, 400000);
    ours.PausedOnWayIn(0, 0.3, kRoomFirst);
    ours.HeardMember(true, false, true, kRoomFirst + 1s);
    EXPECT_EQ(ours.Bps(), 45000);
}

// Paused on our sign before the queue stood, what comes of the picture
// while the queue then stands tells the room at its middle, three
// quarters of it (it comes in bursts of what waited). The first 0.3 s
// after the sign are left out: the picture's rate spans that long, so it
// still holds the picture from before the narrowing.
TEST(WayRoom, AfterASignThePictureThroughTheStandingQueueTellsTheRoom)
{
    struct Watch {
        double queue_s;
        int64_t picture_bps;
    };
    auto watches = [](int n, double queue_s, int64_t picture_bps) {
        return std::vector<Watch>(static_cast<size_t>(n), {queue_s, picture_bps});
    };
    auto then = [](std::vector<Watch> a, const std::vector<Watch>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<Watch> second;  // the watches of the sign's second, one each 50 ms
        int room_bps;               // 0: unknown
    };
    const Case cases[] = {
        {"stood the whole second at 80 kb/s", then(watches(6, 0.6, 300000), watches(14, 0.6, 80000)), 60000},
        {"stood 0.4 s: two watches at 50 kb/s",
         then(then(watches(6, 0.6, 300000), watches(2, 0.6, 50000)), watches(12, 0.05, 20000)), 37500},
        {"stood 0.3 s only: what came was from before it",
         then(watches(6, 0.6, 300000), watches(14, 0.05, 20000)), 0},
        {"the picture stopped coming", then(watches(6, 0.6, 300000), watches(14, 0.6, 0)), 0},
        {"never stood", watches(20, 0.05, 20000), 0},
    };
    for (const Case& c : cases) {
        WayRoom room;
        room.PausedOnSign(kRoomFirst);
        ASSERT_TRUE(room.AfterSignOpen()) << c.what;
        WayRoom::Learnt learnt;
        RateTime now = kRoomFirst;
        for (const Watch& w : c.second) {
            now += kWatch;
            learnt = room.Watched(w.queue_s, w.picture_bps, true, false, now);
        }
        EXPECT_FALSE(room.AfterSignOpen()) << c.what;
        EXPECT_EQ(room.Bps(), c.room_bps) << c.what;
        EXPECT_EQ(learnt.filled_at_bps.value_or(0), c.room_bps) << c.what;
        EXPECT_EQ(learnt.unsettle, c.room_bps > 0) << c.what;
    }
    // The member paused too, or signed, within three seconds: its picture
    // thins out of the queue and tells nothing.
    for (const auto member_before : {0ms, 2500ms}) {
        WayRoom muted;
        muted.HeardMember(false, true, false, kRoomFirst - member_before);
        muted.PausedOnSign(kRoomFirst);
        for (int i = 1; i <= 20; ++i)
            muted.Watched(0.6, 80000, true, false, kRoomFirst + i * kWatch);
        EXPECT_EQ(muted.Bps(), 0) << member_before.count();
    }
    // Taken back, the room is as it was before the sign.
    WayRoom taken;
    taken.Cut(45000, 400000);
    const WayRoom::Snapshot before = taken.Take();
    taken.PausedOnSign(kRoomFirst);
    taken.Watched(0.6, 80000, true, false, kRoomFirst + 400ms);
    taken.SignTakenBack(before);
    EXPECT_FALSE(taken.AfterSignOpen());
    EXPECT_EQ(taken.Bps(), 45000);
}

// Paused where the lowest step had no room, the member's picture in time
// for a second at what that step needs, at its middle, says the way
// widened: back at once, the room forgotten. Not a moment's burst, nor a
// thin picture, nor while the room is still read, nor where our way out
// narrowed alone.
TEST(WayRoom, ThePictureInTimeForASecondSaysTheWayWidened)
{
    struct Case {
        const char* what;
        std::function<int64_t(int)> picture_bps;  // at the i-th watch in time
        int watches;
        bool our_way_alone;
        bool widened;
    };
    auto steady = [](int64_t bps) { return [bps](int) { return bps; }; };
    // clang-format off
    const Case cases[] = {
        {"120 kb/s for a second",                 steady(120000), 20, false, true},
        {"120 kb/s for just under a second",      steady(120000), 19, false, false},
        {"60 kb/s for a second",                  steady(60000),  20, false, true},
        {"59 kb/s for a second",                  steady(59000),  20, false, false},
        {"a key frame now and then in 40 kb/s",   [](int i) { return i % 3 == 0 ? 200000 : 40000; }, 40, false, false},
        {"120 kb/s, our way out narrowed alone",  steady(120000), 40, true,  false},
    };
    // clang-format on
    for (const Case& c : cases) {
        WayRoom room;
        room.Cut(45000, 400000);
        RateTime now = kRoomFirst;
        room.Watched(0.3, 45000, true, false, now);
        bool widened = false;
        for (int i = 1; i <= c.watches && !widened; ++i) {
            now += kWatch;
            const WayRoom::Learnt learnt = room.Watched(0.0, c.picture_bps(i), true, c.our_way_alone, now);
            widened = learnt.widened;
            if (widened)
                EXPECT_EQ(learnt.filled_at_bps.value_or(0), c.picture_bps(i)) << c.what;
        }
        EXPECT_EQ(widened, c.widened) << c.what;
        EXPECT_EQ(room.Bps(), widened ? 0 : 45000) << c.what;
    }
    // Going, or with room for the lowest step, nothing is to come back.
    for (const int room_bps : {0, 90000}) {
        WayRoom room;
        room.Cut(room_bps, 400000);
        bool widened = false;
        for (int i = 0; i < 40; ++i)
            widened = room.Watched(0.0, 120000, true, false, kRoomFirst + i * kWatch).widened || widened;
        EXPECT_FALSE(widened) << room_bps;
    }
    WayRoom going;
    going.Cut(45000, 400000);
    bool widened = false;
    for (int i = 0; i < 40; ++i)
        widened = going.Watched(0.0, 120000, false, false, kRoomFirst + i * kWatch).widened || widened;
    EXPECT_FALSE(widened);
}

}  // namespace
}  // namespace velqo::test
