// The video's target from report to report, in its phases.
#include "platform/rtcsdk/rate/video_target.h"

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

using namespace rtcsdk;
using namespace std::chrono_literals;
using Phase = VideoTarget::Phase;

const RateTime kStart = RateTime{} + std::chrono::hours(1);

// {reported, lost, round trip s, sent b/s, received b/s, queueing delay s}
RateReport CleanReport(int bps)
{
    return {true, 0.0, 0.05, bps, bps, 0.0};
}

RateReport QueuedReport(int received_bps, double queue_s)
{
    return {true, 0.0, 0.05, 400000, received_bps, queue_s};
}

// A target fed reports at the moments given, reading them as the rate
// control does.
struct Fed {
    VideoTarget target;
    ReportQueue queue;
    RateTime now = kStart;

    explicit Fed(int start_bps) : target(400000, start_bps) {}
    int After(std::chrono::milliseconds wait, const RateReport& report)
    {
        now += wait;
        const ReportQueue::Reading reading = queue.Read(queue.Ours(report, false));
        target.NoteReport(report, reading);
        target.Update(report, reading, now);
        return target.Bps();
    }
};

// A queue cuts what is sent by a sixth and to under what got through, by
// as much as the queue is long against a second; the target then holds
// two seconds while the queue drains, and grows on the next clean report.
TEST(VideoTarget, CutsOnAQueueHoldsWhileItDrainsThenGrows)
{
    Fed fed(400000);
    EXPECT_EQ(fed.After(500ms, QueuedReport(300000, 0.2)), 240000) << "300000 x (1 - 0.2)";
    EXPECT_EQ(fed.target.LastPhase(), Phase::kDecrease);
    EXPECT_EQ(fed.After(1000ms, CleanReport(240000)), 240000);
    EXPECT_EQ(fed.target.LastPhase(), Phase::kHold);
    EXPECT_EQ(fed.After(1000ms, CleanReport(240000)), 240000) << "two seconds after the cut: still draining";
    EXPECT_EQ(fed.After(100ms, CleanReport(240000)), 270000) << "then quickly to 0.9 of where it filled";
    EXPECT_EQ(fed.target.LastPhase(), Phase::kIncrease);
}

// Within a second of a cut the reports still tell of its queue; after it,
// a queue that did not shrink by 0.05 s is cut again, and a long one is
// halved.
TEST(VideoTarget, AQueueThatDoesNotShrinkASecondOnIsCutAgain)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds after;
        double queue_s;
        bool cut;
    };
    const Case cases[] = {
        {"the same queue within the second", 1000ms, 0.2, false},
        {"the same queue past the second", 1100ms, 0.2, true},
        {"shrunk by more than 0.05 s", 1100ms, 0.14, false},
        {"grown by more than 0.05 s at once", 100ms, 0.26, true},
        {"past the hold", 2100ms, 0.12, true},
    };
    for (const Case& c : cases) {
        Fed fed(400000);
        fed.After(500ms, QueuedReport(300000, 0.2));
        const int before = fed.target.Bps();
        fed.After(c.after, QueuedReport(300000, c.queue_s));
        EXPECT_EQ(fed.target.Bps() < before, c.cut) << c.what;
    }
    Fed fed(400000);
    fed.After(500ms, QueuedReport(300000, 0.2));
    EXPECT_EQ(fed.After(1100ms, {true, 0.0, 0.05, 200000, 0, 0.41}), 100000)
        << "a long queue: half of 200000";
}

// Up to 0.9 of where the way filled quickly; there five clean reports, then
// 15 % at a time until half as much again.
TEST(VideoTarget, SettlesUnderWhereTheWayFilledThenFeelsItsWayPast)
{
    Fed fed(400000);
    fed.After(500ms, QueuedReport(100000, 0.3));
    ASSERT_EQ(fed.target.QueuedAtBps(), 100000);
    ASSERT_EQ(fed.target.Bps(), 70000);
    fed.After(2500ms, CleanReport(70000));
    EXPECT_EQ(fed.target.Bps(), 90000) << "at once to 0.9 of 100000";
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(fed.After(500ms, CleanReport(90000)), 90000) << "clean report " << i;
    EXPECT_EQ(fed.After(500ms, CleanReport(90000)), 103499) << "the fifth: 15 % past (whole bits)";
    EXPECT_EQ(fed.After(500ms, CleanReport(103499)), 119023);
    EXPECT_EQ(fed.After(500ms, CleanReport(119023)), 136876);
    EXPECT_EQ(fed.After(500ms, CleanReport(136876)), 157407);
    EXPECT_EQ(fed.After(500ms, CleanReport(157407)), 236110) << "half as much again: the way is wider";
    // Near the lowest step, a step past is 5 kb/s at least.
    Fed low(400000);
    low.After(500ms, QueuedReport(36000, 0.3));
    ASSERT_EQ(low.target.Bps(), VideoRates::kMinBps);
    low.After(2500ms, CleanReport(30000));
    ASSERT_EQ(low.target.Bps(), 32400);
    for (int i = 2; i <= 4; ++i)
        low.After(500ms, CleanReport(32400));
    EXPECT_EQ(low.After(500ms, CleanReport(32400)), 37400);
}

// A report that did not arrive whole caps growth at 1.5 times what got
// through; heavy loss cuts by half the loss but no lower than the full
// size needs.
TEST(VideoTarget, GrowsOnlyAsFarAsWhatArrivedAndBearsLossAtTheFullSize)
{
    Fed fed(100000);
    EXPECT_EQ(fed.After(500ms, {true, 0.0, 0.05, 200000, 120000, 0.0}), 150000)
        << "x1.5, not above 1.5 x 120000";
    EXPECT_EQ(fed.After(500ms, {true, 0.0, 0.05, 200000, 90000, 0.0}), 150000) << "never down for it";
    EXPECT_EQ(fed.After(500ms, {true, 0.0, 0.05, 100000, 90000, 0.0}), 225000)
        << "80 % arrived: grows freely";
    EXPECT_EQ(fed.After(500ms, {true, 0.2, 0.05, 0, 0, 0.0}), 202500) << "a fifth lost: a tenth off";
    EXPECT_EQ(fed.target.LastPhase(), Phase::kDecrease);
    EXPECT_EQ(fed.After(500ms, {true, 0.07, 0.05, 0, 200000, 0.0}), 202500) << "7 % lost: held";
    EXPECT_EQ(fed.target.LastPhase(), Phase::kHold);
    EXPECT_EQ(fed.After(500ms, {true, 0.09, 0.05, 0, 200000, 0.0}), 193387) << "9 % lost: 4.5 % off";
    for (int i = 0; i < 10; ++i)
        fed.After(500ms, {true, 0.9, 0.05, 0, 0, 0.0});
    EXPECT_EQ(fed.target.Bps(), VideoRates::kFullSizeBps);
    // What a report must say to let it grow: under 2 % lost, and at least
    // 80 % of what was sent arrived, or it grows no higher than 1.5 x that.
    struct Case {
        const char* what;
        RateReport report;
        int target;
    };
    // clang-format off
    const Case cases[] = {
        {"1.5 % lost: clean",         {true, 0.015, 0.05, 100000, 100000, 0.0}, 150000},
        {"2.5 % lost: not clean",     {true, 0.025, 0.05, 100000, 100000, 0.0}, 100000},
        {"85 % arrived: freely",      {true, 0.0, 0.05, 100000, 85000, 0.0},    150000},
        {"75 % arrived: 1.5 x that",  {true, 0.0, 0.05, 100000, 75000, 0.0},    112500},
    };
    // clang-format on
    for (const Case& c : cases) {
        Fed one(100000);
        EXPECT_EQ(one.After(500ms, c.report), c.target) << c.what;
    }
}

// No report for two seconds while video goes: the reports may be stuck
// behind what we send.
TEST(VideoTarget, SilenceOfTwoSecondsWhileSendingDropsItByAThird)
{
    VideoTarget target(400000, 300000);
    const RateReport silent{false, 0.0, 0.0, 300000, 0, 0.0};
    EXPECT_FALSE(target.Unheard(silent, kStart + 5s)) << "never heard: nothing to miss";
    target.Unheard({true}, kStart);
    EXPECT_FALSE(target.Unheard(silent, kStart + 1900ms));
    EXPECT_FALSE(target.Unheard({false, 0.0, 0.0, 0, 0, 0.0}, kStart + 2s)) << "nothing sent";
    EXPECT_TRUE(target.Unheard(silent, kStart + 2s));
    EXPECT_FALSE(target.Unheard(silent, kStart + 3900ms));
    EXPECT_TRUE(target.Unheard(silent, kStart + 4s)) << "again as long again";
}

// A queue grown steeply within four seconds of our step up from the full
// size is the step's; not after, not from under the full size, not one
// that loses the sound.
TEST(VideoTarget, AQueueJustAfterOurStepUpFromTheFullSizeIsTheSteps)
{
    Fed fed(VideoRates::kFullSizeBps);
    fed.After(500ms, CleanReport(VideoRates::kFullSizeBps));
    ASSERT_EQ(fed.target.Bps(), 150000);
    EXPECT_TRUE(fed.target.StepsOwnQueue(0.3, fed.now + 4s));
    EXPECT_FALSE(fed.target.StepsOwnQueue(0.3, fed.now + 4100ms));
    EXPECT_FALSE(fed.target.StepsOwnQueue(ReportQueue::kLostQueueS + 0.01, fed.now + 1s));
    Fed low(70000);
    low.After(500ms, CleanReport(70000));
    ASSERT_GT(low.target.Bps(), 70000);
    EXPECT_FALSE(low.target.StepsOwnQueue(0.3, low.now + 1s));
}

}  // namespace
}  // namespace velqo::test
