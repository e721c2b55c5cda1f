// What comes in, read from the members' sound and pictures: whose sound
// queues or is held up, and whether a member's way here is clear.
#include "platform/rtcsdk/rate/inbound_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace velqo::test {
namespace {

using namespace rtcsdk;

// A member's sound a moment ago: queued (-1: none came), its newest
// packet's queue, how long the next is overdue, since its source began.
RtpReception::Moment SoundOf(int queue_ms, int newest_ms, int overdue_ms = 0, int source_ms = 10000)
{
    RtpReception::Moment sound;
    sound.queue_ms = queue_ms;
    sound.newest_queue_ms = newest_ms;
    sound.overdue_ms = overdue_ms;
    sound.source_ms = source_ms;
    // The silence has to agree with the queue: a moment without sound gets 300 ms, one with sound
    // 10 ms.
    sound.silent_ms = queue_ms < 0 ? 300 : 10;
    return sound;
}

RtpReception::Moment PictureOf(int64_t bps, int queue_ms, int silent_ms = 20)
{
    RtpReception::Moment picture;
    picture.bits_per_second = bps;
    // Half of the rate, so that a test can tell which of the two figures was copied: 80000 must
    // come back as 40000 in the recent one.
    picture.recent_bits_per_second = bps / 2;
    picture.queue_ms = picture.newest_queue_ms = queue_ms;
    picture.silent_ms = silent_ms;
    picture.source_ms = 10000;
    return picture;
}

TEST(InboundWatch, ReadsTheSoundThatQueuesMostElseTheOneHeldUpLongest)
{
    // One millisecond short of the settling time, to test the limit from just below it.
    constexpr int kJustBegun = RtpReception::kSettlingMs - 1;
    struct Case {
        const char* what;
        InboundWatch::Moments sounds;
        uint32_t uid;
        int queued_ms;
        std::vector<uint32_t> link_queued;
    };
    // A sender's queue is the larger of its two figures: 1003 with 120 and 160 reads as 160 and
    // beats the 30 of 1002. The settling source with 400 is passed over as the one to read, yet it
    // still appears in link_queued, while queues of 10 and 30 stay out of that list. A queue of 10
    // ms wins over sound that is 900 ms overdue.
    const Case cases[] = {
        {"nothing came", {}, 0, -1, {}},
        {"the longest queue", {{1002, SoundOf(30, 20)}, {1003, SoundOf(120, 160)}}, 1003, 160, {1003}},
        {"a source just begun says nothing of the way",
         {{1002, SoundOf(30, 20)}, {1003, SoundOf(400, 400, 0, kJustBegun)}},
         1002,
         30,
         {1003}},
        {"none queued: the one overdue longest",
         {{1002, SoundOf(-1, -1, 80)}, {1003, SoundOf(-1, -1, 200)}},
         1003,
         -1,
         {}},
        {"a queue before sound held up",
         {{1002, SoundOf(-1, -1, 900)}, {1003, SoundOf(10, 5)}},
         1003,
         10,
         {}},
        {"held up but just begun", {{1002, SoundOf(-1, -1, 900, kJustBegun)}}, 0, -1, {}},
    };
    for (const Case& c : cases) {
        const InboundWatch::Reading reading = InboundWatch::Read(c.sounds, {});
        EXPECT_EQ(reading.uid, c.uid) << c.what;
        EXPECT_EQ(reading.queued_ms, c.queued_ms) << c.what;
        EXPECT_EQ(reading.link_queued, c.link_queued) << c.what;
    }
}

TEST(InboundWatch, TheMomentIsOfTheQueuedSenderAndItsPictureAlone)
{
    const InboundWatch::Moments sounds = {{1002, SoundOf(10, 5)}, {1003, SoundOf(150, 200, 40)}};
    // The sender with the longer queue has the narrower picture, so a reading that took the widest
    // picture would give 300000 and fail below.
    const InboundWatch::Moments pictures = {{1002, PictureOf(300000, 10, 5)},
                                            {1003, PictureOf(80000, 120, 60)}};
    const InboundWatch::Reading reading = InboundWatch::Read(sounds, pictures);
    ASSERT_EQ(reading.uid, 1003u);
    EXPECT_TRUE(reading.Queued());
    // The moment keeps the two queues apart, 150 ms and 200 ms turned into seconds, although
    // queued_ms takes the larger of them.
    EXPECT_DOUBLE_EQ(reading.moment.queue_s, 0.15);
    EXPECT_DOUBLE_EQ(reading.moment.newest_queue_s, 0.2);
    EXPECT_DOUBLE_EQ(reading.moment.overdue_s, 0.04);
    EXPECT_EQ(reading.moment.picture_bps, 80000) << "not the other member's wider picture";
    EXPECT_EQ(reading.moment.picture_recent_bps, 40000);
    EXPECT_DOUBLE_EQ(reading.moment.picture_queue_s, 0.12);
    EXPECT_DOUBLE_EQ(reading.moment.picture_silent_s, 0.06);

    // Nobody's sound: the way holds all of it up, every picture counts.
    const InboundWatch::Reading none = InboundWatch::Read({}, pictures);
    EXPECT_EQ(none.uid, 0u);
    EXPECT_FALSE(none.Queued());
    EXPECT_DOUBLE_EQ(none.moment.queue_s, -1);
    // With no sender to follow, each figure is taken over both pictures by itself: the higher rate
    // (300000, not the sum of 380000), the longer queue (120 ms) and the shorter silence (5 ms).
    // They may therefore belong to different members.
    EXPECT_EQ(none.moment.picture_bps, 300000);
    EXPECT_DOUBLE_EQ(none.moment.picture_queue_s, 0.12);
    EXPECT_DOUBLE_EQ(none.moment.picture_silent_s, 0.005) << "the picture heard last";
}

TEST(InboundWatch, AMembersSoundIsInTimeOnlyWhenSettledUnqueuedAndNotOverdue)
{
    struct Case {
        const char* what;
        RtpReception::Moment sound;
        bool in_time;
    };
    // The limit itself is already too long: exactly kInTimeMs fails in either queue figure, and a
    // single overdue millisecond is enough to fail.
    const Case cases[] = {
        {"in time", SoundOf(20, 10), true},
        {"queued as long as a queue", SoundOf(InboundWatch::kInTimeMs, 10), false},
        {"the newest queued", SoundOf(20, InboundWatch::kInTimeMs), false},
        {"none came a moment ago", SoundOf(-1, -1), false},
        {"the newest not come", SoundOf(20, -1), false},
        {"the next overdue", SoundOf(20, 10, 1), false},
        {"just begun", SoundOf(20, 10, 0, RtpReception::kSettlingMs - 1), false},
    };
    for (const Case& c : cases) {
        // -2 is neither a queue nor the -1 of missing sound, so the check below proves that
        // queue_ms was written, also where the answer is false.
        int queue_ms = -2;
        EXPECT_EQ(InboundWatch::SoundInTime({{1002, c.sound}}, 1002, &queue_ms), c.in_time) << c.what;
        EXPECT_EQ(queue_ms, c.sound.queue_ms) << c.what;
    }
    int queue_ms = -2;
    EXPECT_FALSE(InboundWatch::SoundInTime({{1003, SoundOf(20, 10)}}, 1002, &queue_ms)) << "another's";
}

TEST(InboundWatch, APictureIsWideInTimeAndWithRoomForTheLowestStep)
{
    // The room is an inclusive limit and the queue an exclusive one: kRoom passes and one bit less
    // fails, while a queue of kInTimeMs fails. A picture with no queue figure (-1) is not in time
    // either.
    constexpr int64_t kRoom = VideoRates::kRoomForLowestBps;
    EXPECT_TRUE(InboundWatch::PictureWide({{1002, PictureOf(kRoom, 20)}}, 1002));
    EXPECT_FALSE(InboundWatch::PictureWide({{1002, PictureOf(kRoom - 1, 20)}}, 1002));
    EXPECT_FALSE(InboundWatch::PictureWide({{1002, PictureOf(kRoom, InboundWatch::kInTimeMs)}}, 1002));
    EXPECT_FALSE(InboundWatch::PictureWide({{1002, PictureOf(kRoom, -1)}}, 1002));
    EXPECT_FALSE(InboundWatch::PictureWide({{1003, PictureOf(kRoom, 20)}}, 1002));

    // A single bit per second from one member is enough, whatever the others send; an entry with a
    // rate of zero counts as no picture.
    EXPECT_FALSE(InboundWatch::PictureComes({}));
    EXPECT_FALSE(InboundWatch::PictureComes({{1002, PictureOf(0, -1)}}));
    EXPECT_TRUE(InboundWatch::PictureComes({{1002, PictureOf(0, -1)}, {1003, PictureOf(1, 20)}}));
}

}  // namespace
}  // namespace velqo::test
