// The rate control of two members over a simulated home link: the link
// benchmark's cases and a home network's events, in simulated time. The
// figures are held to ranges, not to values: this is the quick check of
// any change to the control, the lab benchmark the slow one.
#include "tests/platform/rate/link_model.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace velqo::test {
namespace {

using namespace std::chrono_literals;

constexpr int kClean = LinkModel::kMaxBps;

WayShape Rate(int kbit, int queue_bytes = 64000)
{
    WayShape shape;
    shape.rate_bps = kbit * 1000;
    shape.queue_bytes = queue_bytes;
    return shape;
}

WayShape Loss(double loss)
{
    WayShape shape;
    shape.loss = loss;
    return shape;
}

void Print(const char* what, const LinkModel::Figures& f)
{
    std::printf("%-40s in time %.3f  paused %.2f  targets %d|%d  sound p95 %.3f s\n", what, f.sound_in_time,
                f.paused_share, f.target_bps[0], f.target_bps[1], f.sound_delay_p95_s);
}

// Runs clean a while, so that both members are at their clean rate.
LinkModel Settled()
{
    LinkModel model;
    model.RunFor(10s);
    return model;
}

// Seconds until both members' targets are at 90 % of clean again (-1: not
// within the most).
double SecondsToRecover(LinkModel& model, std::chrono::seconds most)
{
    for (auto waited = 0ms; waited < most; waited += 500ms) {
        if (model.Target(0) >= kClean * 9 / 10 && model.Target(1) >= kClean * 9 / 10 && !model.Paused(0) &&
            !model.Paused(1))
            return std::chrono::duration<double>(waited).count();
        model.RunFor(500ms);
    }
    return -1;
}

TEST(LinkModel, ACleanWayKeepsTheFullRate)
{
    LinkModel model = Settled();
    model.Take();
    model.RunFor(30s);
    const LinkModel::Figures f = model.Take();
    Print("clean", f);
    EXPECT_EQ(f.target_bps[0], kClean);
    EXPECT_EQ(f.target_bps[1], kClean);
    EXPECT_EQ(f.paused_share, 0);
    EXPECT_GE(f.sound_in_time, 0.999);
}

TEST(LinkModel, LossAloneKeepsThePictureAtItsFullSize)
{
    for (const double loss : {0.05, 0.20}) {
        LinkModel model = Settled();
        model.Shape(Loss(loss));
        model.RunFor(30s);
        const LinkModel::Figures f = model.Take();
        Print(loss < 0.1 ? "loss 5 %" : "loss 20 %", f);
        EXPECT_GE(f.target_bps[0], rtcsdk::VideoRateController::kFullSizeBps) << loss;
        EXPECT_GE(f.target_bps[1], rtcsdk::VideoRateController::kFullSizeBps) << loss;
        EXPECT_EQ(f.paused_share, 0) << loss;
    }
}

// A way narrowed at once, both ways: what was sent before waits, which no
// sender can take back; once settled (from 10 s on) the sound plays.
TEST(LinkModel, ANarrowedWaySettlesWithTheSoundInTime)
{
    struct Case {
        int kbit;
        int most_target_bps;
    };
    for (const Case c : {Case{500, 500000}, Case{150, 150000}, Case{80, 80000}}) {
        LinkModel model = Settled();
        model.Shape(Rate(c.kbit));
        model.RunFor(10s);
        Print(("onset " + std::to_string(c.kbit)).c_str(), model.Take());
        model.RunFor(30s);
        const LinkModel::Figures f = model.Take();
        Print(("settled " + std::to_string(c.kbit)).c_str(), f);
        EXPECT_GE(f.sound_in_time, 0.95) << c.kbit;
        EXPECT_LE(f.target_bps[0], c.most_target_bps) << c.kbit;
    }
}

// Narrowed at once to 80 kbit/s, far under the video, the way fills
// within a second: what was sent before waits, but the video pauses on the
// first sign of it, before the queue grows steeply, so the sound of the
// first seconds waits well under a second (without that pause, over one
// and a half).
TEST(LinkModel, ANarrowingFarUnderTheVideoPausesItBeforeTheSoundWaitsLong)
{
    LinkModel model = Settled();
    model.Shape(Rate(80));
    model.RunFor(10s);
    const LinkModel::Figures f = model.Take();
    Print("onset 80", f);
    EXPECT_GE(f.sound_in_time, 0.9);
    EXPECT_LE(f.sound_delay_p95_s, 0.6);
    EXPECT_GT(f.paused_share, 0);
}

TEST(LinkModel, AfterAMinuteNarrowItRecoversWithinHalfAMinute)
{
    LinkModel model = Settled();
    model.Shape(Rate(150));
    model.RunFor(60s);
    Print("minute at 150", model.Take());
    model.Shape(WayShape{});
    const double recovered = SecondsToRecover(model, 45s);
    std::printf("recovered after %.1f s\n", recovered);
    EXPECT_GE(recovered, 0);
    EXPECT_LE(recovered, 30);
}

// Home networks: a way that narrows a step at a time, a small queue that
// drops rather than delays, a laptop's sleep, an address change.
TEST(LinkModel, AGradualNarrowingIsFollowedDown)
{
    LinkModel model = Settled();
    for (int kbit = 1000; kbit >= 150; kbit -= 85) {
        model.Shape(Rate(kbit));
        model.RunFor(2s);
    }
    model.Take();
    model.RunFor(20s);
    const LinkModel::Figures f = model.Take();
    Print("gradual to 150", f);
    EXPECT_GE(f.sound_in_time, 0.95);
    EXPECT_LE(f.target_bps[0], 150000);
}

TEST(LinkModel, ASmallQueueThatDropsSettles)
{
    LinkModel model = Settled();
    model.Shape(Rate(300, 6000));
    model.RunFor(10s);
    model.Take();
    model.RunFor(30s);
    const LinkModel::Figures f = model.Take();
    Print("300 kbit/s, queue 6 KB", f);
    EXPECT_GE(f.sound_in_time, 0.9);
    EXPECT_LT(f.paused_share, 0.5);
}

TEST(LinkModel, AfterASleepOfTwentySecondsTheVideoIsBackWithinHalfAMinute)
{
    LinkModel model = Settled();
    model.Sleep(20s);
    const double recovered = SecondsToRecover(model, 45s);
    std::printf("after a sleep: recovered after %.1f s\n", recovered);
    EXPECT_GE(recovered, 0);
    EXPECT_LE(recovered, 30);
}

TEST(LinkModel, AfterAnAddressChangeTheVideoIsBackWithinHalfAMinute)
{
    LinkModel model = Settled();
    model.ChangeAddress(3s, 40ms);
    model.RunFor(3s);
    const double recovered = SecondsToRecover(model, 45s);
    std::printf("after an address change: recovered after %.1f s\n", recovered);
    EXPECT_GE(recovered, 0);
    EXPECT_LE(recovered, 30);
}

}  // namespace
}  // namespace velqo::test
