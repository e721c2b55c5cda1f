// The video's rate control alone, fed reports and moments as the engine
// would: no link, no display.
#include "platform/rtcsdk/audio_rtp.h"
#include "tests/platform/rate/rate_test_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

using namespace rtcsdk;

TEST(VideoRateController, FollowsLossDelayAndWhatArrives)
{
    struct Step {
        const char* what;
        RateReport report;
        int expected;
        int times = 1;
    };
    constexpr int kMax = 800000;
    // {reported, lost, round trip s, sent b/s, received b/s, queueing delay s}
    // clang-format off
    const Step steps[] = {
        {"no report changes nothing",              {false, 0.5, 0.05, 0},                 kMax},
        {"a clean report at the top stays",        {true, 0.0, 0.05, 800000},             kMax},
        {"a fifth lost cuts by a tenth",           {true, 0.2, 0.05, 800000},             720000},
        {"some loss holds",                        {true, 0.05, 0.05, 700000},            720000},
        {"a growing round trip cuts a sixth of what is sent", {true, 0.0, 0.30, 700000}, 583333},
        {"clean while the cut's queue drains: held", {true, 0.0, 0.06, 600000, 600000},   583333, 4},
        {"clean again grows, to under the queue",  {true, 0.0, 0.06, 600000, 600000},     648000},
        {"no word of what arrived: no change",     {true, 0.0, 0.06, 400000},             648000},
        {"a queue one way cuts under what arrived, by its length", {true, 0.0, 0.06, 800000, 560000, 0.2}, 448000},
        {"a queue that grows drains under arrivals", {true, 0.0, 0.06, 500000, 300000, 0.3}, 210000},
        {"under the last queue it waits",          {true, 0.0, 0.06, 400000, 180000, 0.0}, 210000},
        {"all lost halves",                        {true, 1.0, 0.06, 400000},             105000},
        {"loss alone is not drained to arrivals",  {true, 0.2, 0.06, 105000, 50000, 0.0}, 100000},
        {"the last cut's queue still drains: held", {true, 0.0, 0.06, 0, 120000, 0.0},    100000},
        {"grows while the arrivals keep up",       {true, 0.0, 0.06, 0, 120000, 0.0},     150000},
        {"a short queue is no queue",              {true, 0.0, 0.06, 0, 150000, 0.08},    225000},
    };
    // clang-format on
    ClockedController controller(kMax);
    for (const Step& step : steps)
        for (int i = 0; i < step.times; ++i)
            EXPECT_EQ(controller.Update(step.report), step.expected) << step.what;
    // Loss without a queue is the line's: the picture keeps its full size.
    ClockedController floor(kMax, 120000);
    for (int i = 0; i < 10; ++i)
        floor.Update({true, 0.9, 0.05, 0});
    EXPECT_EQ(floor.Target(), VideoRateController::kFullSizeBps);
    EXPECT_EQ(floor.Step(), (VideoStep{1, 1, false}));
}

// {reported, lost, round trip s, sent b/s, received b/s, queueing delay s}
RateReport Clean(int received_bps)
{
    return {true, 0.0, 0.05, received_bps, received_bps, 0.0};
}

RateReport Queued(int received_bps)
{
    return {true, 0.05, 0.05, received_bps, received_bps, 0.3};
}

// Nothing heard of what arrived (a dead way, an address switch, reports
// held up behind a queue): receiver reports of webrtcbin's that only repeat
// the last loss, or none at all, never raise the target.
TEST(VideoRateController, AnIntervalWithoutTheReceiversOwnReportNeverRaisesTheTarget)
{
    ClockedController controller(400000, 187000);
    const RateReport silent[] = {{true, 0.0, 0.05, 187000, 0, 0.0},
                                 {false, 0.0, 0.0, 187000, 0, 0.0},
                                 {true, 0.0, 0.0, 187000, 0, 0.0}};
    for (int i = 0; i < 30; ++i)
        for (const RateReport& report : silent)
            EXPECT_EQ(controller.Update(report), 187000) << "interval " << i;
    EXPECT_GT(controller.Update(Clean(187000)), 187000);
    // Once heard, no report at all for a while only cuts it: the reports
    // may be stuck behind what we send.
    int last = controller.Target();
    for (int i = 0; i < 60; ++i) {
        EXPECT_LE(controller.Update({false, 0.0, 0.0, 187000, 0, 0.0}), last) << "interval " << i;
        last = controller.Target();
    }
    EXPECT_EQ(last, VideoRateController::kMinBps);
    // Sending nothing (the camera off), nothing is to be heard of.
    ClockedController idle(400000);
    idle.Update(Clean(400000));
    for (int i = 0; i < 60; ++i)
        idle.Update({false, 0.0, 0.0, 0, 0, 0.0});
    EXPECT_EQ(idle.Target(), 400000);

    // Paused, the same: only the receivers' word brings the video back.
    ClockedController paused(400000, VideoRateController::kMinBps);
    paused.Update(Queued(20000));
    ASSERT_TRUE(paused.Paused());
    for (int i = 0; i < 30; ++i)
        for (const RateReport& report : silent)
            paused.Update(report);
    EXPECT_TRUE(paused.Paused());
}

// A way narrower than the video: each queue cuts the target, and the
// picture gets smaller before it gets fewer frames; with a queue even at
// the lowest target it pauses. Loss without a queue does neither.
TEST(VideoRateController, AQueueStepsThePictureDownSizeFirstThenPausesIt)
{
    ClockedController controller(400000);
    std::vector<VideoStep> steps{controller.Step()};
    std::vector<int> targets;
    // A short queue, cut for step by step (a long one may skip a step).
    for (int i = 0; i < 60 && !controller.Paused(); ++i) {
        targets.push_back(controller.Target());
        const int half = controller.Target() / 2;
        controller.Update({true, 0.05, 0.05, half, half, 0.15});
        if (controller.Step() != steps.back())
            steps.push_back(controller.Step());
    }
    const std::vector<VideoStep> expected{{1, 1, false}, {2, 1, false}, {2, 2, false}, {2, 2, true}};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(steps[i], expected[i]) << "step " << i;
    EXPECT_EQ(targets.back(), VideoRateController::kMinBps) << "paused only from the lowest target";
    EXPECT_TRUE(std::is_sorted(targets.rbegin(), targets.rend())) << "a queue never raises it";

    ClockedController lossy(400000);
    for (int i = 0; i < 60; ++i)
        lossy.Update({true, 0.3, 0.05, 400000, 280000, 0.0});
    EXPECT_EQ(lossy.Target(), VideoRateController::kFullSizeBps);
    EXPECT_FALSE(lossy.Paused());
}

// A way that narrows at once under the video: the queue shows first in the
// round trip (the receivers' own reports are held up behind it). Each cut
// starts from what is really sent; a cut that did not shrink the queue a
// second later is followed by a bigger one instead of waiting; a queue no
// sound can wait through pauses the video at once, which comes back at the
// lowest target.
TEST(VideoRateController, AQueueThatDoesNotDrainIsCutAgainAndALostOnePausesAtOnce)
{
    constexpr int kMax = 400000;
    // {reported, lost, round trip s, sent b/s, received b/s, queueing delay s}
    auto rtt = [](double round_trip_s, int sent_bps) {
        return RateReport{true, 0.0, round_trip_s, sent_bps, 0, 0.0};
    };
    ClockedController controller(kMax);
    controller.Update(rtt(0.01, 400000));
    // The encoder sends less than its target: the cut is from what it sends.
    EXPECT_EQ(controller.Update(rtt(0.3, 240000)), 200000) << "a queue cuts a sixth of what is sent";
    EXPECT_EQ(controller.Update(rtt(0.3, 240000)), 200000) << "just after a cut, it holds";
    EXPECT_EQ(controller.Update(rtt(0.31, 200000)), 200000) << "still holding";
    EXPECT_EQ(controller.Update(rtt(0.31, 200000)), 166666) << "a second on, not shorter: cut again";
    EXPECT_EQ(controller.Update(rtt(0.2, 170000)), 166666) << "shorter: it drains";
    EXPECT_EQ(controller.Update(rtt(0.12, 166000)), 166666) << "drained";
    // Nothing said what got through: the target stands for it, and the
    // longer queue takes it further down than a sixth.
    EXPECT_EQ(controller.Update(rtt(0.45, 166000)), 129999) << "a new queue, cut by its length";
    controller.Update(rtt(0.45, 138000));
    controller.Update(rtt(0.45, 138000));
    EXPECT_EQ(controller.Update(rtt(0.84, 138000)), 64999) << "grown long over a second: halved";
    EXPECT_FALSE(controller.Paused());
    controller.Update(rtt(0.84, 69000));
    controller.Update(rtt(0.84, 69000));
    EXPECT_EQ(controller.Update(rtt(0.84, 69000)), 32499) << "still as long a second on: halved again";

    // A round trip grown by a second, or a queue of half a second one way:
    // paused from any target, back at the lowest.
    for (const RateReport& lost : {rtt(1.0, 400000), RateReport{true, 0.0, 0.01, 400000, 100000, 0.5}}) {
        ClockedController full(kMax);
        full.Update(rtt(0.01, 400000));
        full.Update(lost);
        EXPECT_TRUE(full.Paused());
        EXPECT_EQ(full.Target(), VideoRateController::kMinBps);
        for (int i = 0; i < VideoRateController::kCleanToResume; ++i)
            full.Update(Clean(30000));
        EXPECT_FALSE(full.Paused());
        EXPECT_EQ(full.Step(), (VideoStep{2, 2, false}));
    }
}

// A receiver tells of a queue as soon as it stands, without what got
// through: the last report that said stands for it, both for the cut and
// for the rate the target climbs back to under (not the target's own,
// far over what the way carried).
TEST(VideoRateController, AQueueToldAtOnceIsCutUnderWhatGotThroughLast)
{
    ClockedController controller(400000, 200000);
    controller.Update({true, 0.0, 0.05, 200000, 120000, 0.0});
    const int before = controller.Target();
    ASSERT_GE(before, 180000);
    EXPECT_EQ(controller.Update({true, 0.0, 0.05, 200000, 0, 0.15}), 102000)
        << "under what got through last, by as much more as the queue is long";
    std::vector<int> targets;
    for (int i = 0; i < 6; ++i)
        targets.push_back(controller.Update(Clean(controller.Target())));
    EXPECT_EQ(targets, (std::vector<int>{102000, 102000, 102000, 102000, 108000, 124199}))
        << "held while it drains, quick to nine tenths of what got through last, then small steps";
}

// A way that narrows far under the video fills its queue within a second,
// long before the reports through it tell how long it is: a queue that
// grew by 0.2 s (one way) since the update before pauses the video at
// once, whatever its length. The same length reached step by step is cut,
// and a round trip unknown a moment ago tells of no growth.
TEST(VideoRateController, AQueueThatGrowsSteeplyPausesAtOnce)
{
    struct Case {
        const char* what;
        std::vector<double> round_trips_s;  // 0: unknown; -1: no new report since
        bool paused;
        int target;
    };
    // clang-format off
    const Case cases[] = {
        {"from none to 0.25 s one way",       {0.01, 0.51},       true,  VideoRateController::kMinBps},
        {"from 0.1 s to 0.32 s one way",      {0.01, 0.21, 0.65}, true,  VideoRateController::kMinBps},
        {"step by step to the same length",   {0.01, 0.31, 0.51}, false, 249999},
        {"after an unknown round trip",       {0.01, 0.0, 0.51},  false, 300000},
        {"after an update with no new report", {0.01, -1, 0.51},  true,  VideoRateController::kMinBps},
        {"a rise too small",                  {0.01, 0.40},       false, 322000},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller(400000);
        for (double round_trip_s : c.round_trips_s) {
            RateReport report{true, 0.0, std::max(round_trip_s, 0.0), 400000, 0, 0.0};
            report.round_trip_unchanged = round_trip_s < 0;
            controller.Update(report);
        }
        EXPECT_EQ(controller.Paused(), c.paused) << c.what;
        EXPECT_EQ(controller.Target(), c.target) << c.what;
    }
}

// What comes in is watched between updates: a queue on it that grows
// steeply (by 0.15 s within half a second, at two watches in a row, still
// growing) pauses our video at once, before any report on what we send
// could come back through it, and says the sender is to hear of it. A
// burst that drains, a queue that grows slowly, watches with nothing that
// came, or a call not yet heard from do not pause it.
TEST(VideoRateController, AQueueGrowingSteeplyOnTheWayInPausesTheVideoAtOnce)
{
    struct Case {
        const char* what;
        std::vector<double> queues_s;  // one a watch; negative: nothing came
        bool heard;
        bool steep;
        bool paused;
    };
    const std::vector<double> growing{0.0, 0.0, 0.05, 0.12, 0.2, 0.28};
    // What comes in queued 0.2 s more each second, and 0.4 s: within half
    // a second only the faster grows by more than 0.15 s.
    std::vector<double> slow, faster;
    for (int i = 0; i < 30; ++i) {
        slow.push_back(0.01 * i);
        faster.push_back(0.02 * i);
    }
    // clang-format off
    const Case cases[] = {
        {"a queue growing steeply",                growing,                            true,  true,  true},
        {"the same before the call is heard from", growing,                            false, true,  false},
        {"a burst that drains at once",            {0.0, 0.0, 0.25, 0.05, 0.0, 0.0},  true,  false, false},
        {"a queue that grows slowly",              slow,                               true,  false, false},
        {"a queue that grows twice as fast",       faster,                             true,  true,  true},
        {"nothing came between",                   {0.3, -1.0, -1.0, 0.3, 0.3, -1.0}, true,  false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller(400000);
        if (c.heard)
            controller.Update(Clean(400000));
        bool steep = false;
        for (double queue_s : c.queues_s)
            steep = controller.WatchInbound(queue_s, 90000) || steep;
        EXPECT_EQ(steep, c.steep) << c.what;
        EXPECT_EQ(controller.Paused(), c.paused) << c.what;
        EXPECT_EQ(controller.Target(), c.paused ? VideoRateController::kMinBps : 400000) << c.what;
    }
}

// The member whose sound queues on its way to us hears of it at once while
// its picture comes: its video is what fills the way. Once that picture
// stopped (paused there, or its camera off) a word cuts nothing, and on a
// narrowed way the words would take room from what drains the queue.
TEST(VideoRateController, AQueueOnTheWayInIsToldOnlyToAMemberWhosePictureComes)
{
    struct Case {
        const char* what;
        double queue_s;
        double picture_silent_s;  // -1: none ever came
        bool steep;
        bool told;
    };
    // clang-format off
    const Case cases[] = {
        {"a standing queue, the picture coming",     0.15,  0.03, false, true},
        {"a steep rise, the picture coming",         0.06,  0.03, true,  true},
        {"a queue under the mark, not steep",        0.06,  0.03, false, false},
        {"a standing queue, the picture 0.4 s silent", 0.15, 0.4, false, true},
        {"a standing queue, the picture 0.6 s silent", 0.15, 0.6, false, false},
        {"a standing queue, the picture gone",       0.15,  0.8,  false, false},
        {"a steep rise, the picture gone",           0.3,   0.8,  true,  false},
        {"a standing queue, no picture ever",        0.15, -1.0,  false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        InboundMoment moment;
        moment.queue_s = moment.newest_queue_s = c.queue_s;
        moment.picture_silent_s = c.picture_silent_s;
        EXPECT_EQ(VideoRateController::QueueWorthTelling(moment, c.steep), c.told) << c.what;
    }
}

// A member's word on the queue on what we send it: one that grew steeply
// pauses the video at once (only the member sees that way fill when ours
// in is clear); one that stands asks for an update now; one under the
// mark, or any word while paused, changes nothing here.
TEST(VideoRateController, AMembersWordOfAQueueGrownSteeplyPausesAtOnce)
{
    struct Case {
        const char* what;
        double queue_s;
        bool steep;
        bool paused_before;
        VideoRateController::Change action;
    };
    using Word = VideoRateController::Change;
    // clang-format off
    const Case cases[] = {
        {"grown steeply",                 0.06, true,  false, Word::kPaused},
        {"a standing queue",              0.15, false, false, Word::kUpdateNow},
        {"under the mark, not steep",     0.05, false, false, Word::kNone},
        {"grown steeply, already paused", 0.5,  true,  true,  Word::kNone},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller(400000);
        controller.Update(Clean(400000));
        if (c.paused_before)
            ASSERT_EQ(controller.Told({0.3, true}), Word::kPaused) << c.what;
        EXPECT_EQ(controller.Told({c.queue_s, c.steep}), c.action) << c.what;
        const bool paused = c.paused_before || c.action == Word::kPaused;
        EXPECT_EQ(controller.Paused(), paused) << c.what;
        EXPECT_EQ(controller.Target(), paused ? VideoRateController::kMinBps : 400000) << c.what;
    }
}

// A queue that grows steeply just after our own step up from the full
// size is the step's: it is cut, and the picture goes on. Later, from the
// lowest steps, or one too long to wait through, still pauses it.
TEST(VideoRateController, AQueueGrownSteeplyJustAfterOurStepUpIsCutNotPaused)
{
    using Word = VideoRateController::Change;
    struct Case {
        const char* what;
        int from_bps;
        int updates_after_step;
        double queue_s;
        bool told;  // the member's word; else the round trip of a report
        bool paused;
    };
    // clang-format off
    const Case cases[] = {
        {"told just after the step",            120000, 1, 0.3, true,  false},
        {"in a report just after the step",     120000, 1, 0.3, false, false},
        {"told once the step had shown",        120000, 10, 0.3, true,  true},
        {"in a report once the step had shown", 120000, 10, 0.3, false, true},
        {"a step from under the full size",     60000,  1, 0.3, true,  true},
        {"too long for the sound to wait",      120000, 1, 0.5, true,  true},
        {"too long, in a report",               120000, 1, 0.5, false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller(400000, c.from_bps);
        const int stepped = controller.Update(Clean(c.from_bps));
        ASSERT_GT(stepped, c.from_bps) << c.what;
        // Only webrtcbin's reports since: nothing said of what arrived.
        for (int i = 1; i < c.updates_after_step; ++i)
            controller.Update({true, 0.0, 0.05, stepped, 0, 0.0});
        if (c.told) {
            const Word action = controller.Told({c.queue_s, true});
            EXPECT_EQ(action, c.paused ? Word::kPaused : Word::kUpdateNow) << c.what;
            if (action == Word::kUpdateNow)
                controller.Update({true, 0.0, 0.0, stepped, 0, c.queue_s});
        } else {
            controller.Update({true, 0.0, 0.05 + 2 * c.queue_s, stepped, 0, 0.0});
        }
        EXPECT_EQ(controller.Paused(), c.paused) << c.what;
        if (!c.paused)
            EXPECT_LT(controller.Target(), c.from_bps) << c.what << ": under the rate before the step";
    }
    // Told first as it stood, cut, then told again grown steeply: still the
    // step's (the words' own updates count too).
    ClockedController cut_first(400000, 120000);
    const int stepped = cut_first.Update(Clean(120000));
    for (int i = 0; i < 3; ++i)
        cut_first.Update({true, 0.0, 0.05, stepped, 0, 0.0});
    ASSERT_EQ(cut_first.Told({0.12, false}), Word::kUpdateNow);
    cut_first.Update({true, 0.0, 0.0, stepped, 0, 0.12});
    const int cut = cut_first.Target();
    cut_first.Update({true, 0.0, 0.05, cut, 0, 0.0});
    ASSERT_EQ(cut_first.Told({0.35, true}), Word::kUpdateNow);
    cut_first.Update({true, 0.0, 0.0, cut, 0, 0.35});
    EXPECT_FALSE(cut_first.Paused());
    EXPECT_LT(cut_first.Target(), cut);
}

// A member's sign of a narrowed way pauses the video as ours would, keeping
// its size; what comes in to us, clear, does not take it back (the way
// narrowed may be ours up alone): the member does, within its second, and
// the video goes on as it was. Later, or after the queue grew steeply, the
// pause is the way's.
TEST(VideoRateController, AMembersSignPausesTheVideoUntilTheMemberTakesItBack)
{
    using Word = VideoRateController::Change;
    InboundMoment clear;
    clear.queue_s = clear.newest_queue_s = 0.0;
    clear.picture_bps = clear.picture_recent_bps = 300000;
    clear.picture_silent_s = 0.02;
    const VideoRateController::ToldWay sign{0.03, false, true};
    const VideoRateController::ToldWay back{0.0, false, false, true};
    struct Case {
        const char* what;
        int clear_watches;  // before the take back comes
        bool steep_between;
        Word action;
    };
    // clang-format off
    const Case cases[] = {
        {"taken back at once",            0, false, Word::kTakenBack},
        {"taken back within its second", 15, false, Word::kTakenBack},
        {"taken back too late",          25, false, Word::kNone},
        {"the queue grew steeply first",  2, true,  Word::kNone},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller(400000);
        controller.Update(Clean(400000));
        for (int i = 0; i < 20; ++i)
            controller.WatchInbound(clear);
        ASSERT_EQ(controller.Told(sign), Word::kPaused) << c.what;
        EXPECT_TRUE(controller.Step().paused) << c.what;
        EXPECT_EQ(controller.Step().size_divisor, 1) << "keeps its size: " << c.what;
        for (int i = 0; i < c.clear_watches; ++i)
            controller.WatchInbound(clear);
        EXPECT_TRUE(controller.Paused()) << "what comes in takes nothing back: " << c.what;
        if (c.steep_between)
            EXPECT_EQ(controller.Told({0.3, true}), Word::kNone) << c.what;
        EXPECT_EQ(controller.Told(back), c.action) << c.what;
        const bool again = c.action == Word::kTakenBack;
        EXPECT_EQ(controller.Paused(), !again) << c.what;
        EXPECT_EQ(controller.Target(), again ? 400000 : VideoRateController::kMinBps) << c.what;
    }
    ClockedController unsigned_controller(400000);
    unsigned_controller.Update(Clean(400000));
    EXPECT_EQ(unsigned_controller.Told(back), Word::kNone) << "nothing to take back";
    EXPECT_FALSE(unsigned_controller.Paused());
}

// A way that fills at once lets little of the sound through: after sound
// that came queued, the time the next is overdue counts as queue too, so
// the video pauses before the next piece could tell. Sound that came
// about in time (the way's own jitter) and then stops (the sender muted)
// pauses nothing, nor does queued sound that keeps coming at its pace.
TEST(VideoRateController, SoundOverdueAfterAQueueCountsAsQueue)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> watches;  // {queue s, overdue s}
        bool paused;
    };
    // clang-format off
    const Case cases[] = {
        {"queued, then overdue",          {{0.0, 0}, {0.0, 0}, {0.06, 0}, {0.06, 0.05}, {0.06, 0.1}, {0.06, 0.15}}, true},
        {"a little queued, then overdue", {{0.0, 0}, {0.0, 0}, {0.05, 0}, {0.05, 0.05}, {0.05, 0.1}, {0.05, 0.15}, {0.05, 0.2}}, true},
        {"queued, coming at its pace",    {{0.0, 0}, {0.0, 0}, {0.06, 0}, {0.06, 0},    {0.06, 0},   {0.06, 0}},    false},
        {"near in time, then it stops",   {{0.0, 0}, {0.0, 0}, {0.03, 0}, {0.03, 0.13}, {0.03, 0.145}, {0.03, 0.16}}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller(400000);
        controller.Update(Clean(400000));
        for (const auto& [queue_s, overdue_s] : c.watches)
            controller.WatchInbound(queue_s, 90000, overdue_s);
        EXPECT_EQ(controller.Paused(), c.paused) << c.what;
    }
}

// A way that narrows at once shows first as sound that came in time at the
// last watch coming late, or not at all while the picture still comes,
// the picture queued and at a fraction of its rate: the video pauses at
// once, keeping its size. A queue that then grows steeply keeps the pause;
// sound in time again with the picture at its rate again (the way was
// jittery a moment) takes it back; a piece of sound in time alone does
// not (a narrowed way lets some through). A key
// frame's burst (the picture at its full rate), a lossy line (the picture
// in time), a member that stops sending, a queue that grows slowly, or
// sound late behind a queue that stood already pause nothing.
TEST(VideoRateController, ASignOfANarrowedWayPausesTheVideoAtOnce)
{
    struct Sound {
        double newest_s = 0;
        double overdue_s = 0;
        double silent_s = 0.01;
    };
    struct Picture {
        int64_t recent_bps = 400000;
        double queue_s = 0;
        double silent_s = 0.01;
    };
    auto moment = [](Sound sound, Picture picture) {
        InboundMoment m;
        m.queue_s = 0.0;
        m.newest_queue_s = sound.newest_s;
        m.overdue_s = sound.overdue_s;
        m.silent_s = sound.silent_s;
        m.picture_bps = 400000;
        m.picture_recent_bps = picture.recent_bps;
        m.picture_queue_s = picture.queue_s;
        m.picture_silent_s = picture.silent_s;
        return m;
    };
    const InboundMoment in_time = moment({}, {});
    const Picture thin_queued{90000, 0.05};
    const InboundMoment late = moment({0.05}, thin_queued);
    // Sound lost on a lossy line holds up as a queue would, a moment.
    const InboundMoment held_up = moment({0.0, 0.08, 0.12}, {90000, 0.05, 0.02});
    std::vector<InboundMoment> growing{late};
    for (double queue_s : {0.05, 0.1, 0.2, 0.3, 0.4}) {
        growing.push_back(moment({queue_s}, thin_queued));
        growing.back().queue_s = queue_s;
    }
    std::vector<InboundMoment> growing_then_in_time = growing;
    growing_then_in_time.push_back(in_time);
    std::vector<InboundMoment> slow;
    for (double queue_s : {0.01, 0.02, 0.03, 0.04, 0.05, 0.06})
        slow.push_back(moment({queue_s}, {260000, queue_s}));
    std::vector<InboundMoment> standing(3, moment({0.03}, {400000, 0.03}));
    standing.push_back(late);
    // The sign, the sound queued a little for a while, then the other's
    // picture back at its rate with the sound in time (its video came back).
    std::vector<InboundMoment> stood{late};
    for (int i = 0; i < 2 * 1000 / VideoRateController::kInboundWatchMs; ++i) {
        stood.push_back(moment({0.1}, {90000, 0.1}));
        stood.back().queue_s = 0.1;
    }
    stood.push_back(in_time);
    struct Case {
        const char* what;
        std::vector<InboundMoment> after;  // watches after a second in time
        bool paused;
        bool told;  // its sender is to hear of it
        int size_divisor;
    };
    // clang-format off
    const Case cases[] = {
        {"sound late, the picture thin",      {late},                                                  true,  true,  1},
        {"sound held up, the picture coming", {held_up},                                               true,  true,  1},
        {"held up, the picture 50 ms after it", {moment({0.0, 0.08, 0.12}, {90000, 0.05, 0.07})},     true,  true,  1},
        {"held up, the picture 30 ms after it", {moment({0.0, 0.08, 0.12}, {90000, 0.05, 0.09})},     false, false, 1},
        {"then a queue growing steeply",      growing,                                                 true,  true,  2},
        {"it stays when sound comes in time", growing_then_in_time,                                    true,  true,  2},
        {"sound late once, then in time",     {late, in_time},                                         false, true,  1},
        {"in time, the picture still thin",   {late, moment({}, {90000})},                             true,  true,  1},
        {"in time long after the queue stood", stood,                                                  true,  true,  2},
        {"held up, in time, the picture gone", {held_up, moment({}, {0, 0.0, 0.6})},                   false, true,  1},
        {"late, in time, the picture gone",   {late, moment({}, {0, 0.0, 0.6})},                       true,  true,  1},
        {"a key frame's burst",               {moment({0.2}, {460000, 0.1})},                          false, false, 1},
        {"a lossy line",                      {moment({0.0, 0.08, 0.12}, {90000, 0.0, 0.02})},         false, false, 1},
        {"the member stops sending",          {moment({0.0, 0.08, 0.12}, {0, 0.05, 0.11})},            false, false, 1},
        {"a queue that grows slowly",         slow,                                                    false, false, 1},
        {"late behind a standing queue",      standing,                                                false, false, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller(400000);
        controller.Update(Clean(400000));
        for (int i = 0; i < 20; ++i)
            controller.WatchInbound(in_time);
        bool told = false;
        for (const InboundMoment& m : c.after)
            told = controller.WatchInbound(m) || told;
        EXPECT_EQ(controller.Paused(), c.paused) << c.what;
        EXPECT_EQ(told, c.told) << c.what;
        EXPECT_EQ(controller.Step().size_divisor, c.size_divisor) << c.what;
        if (!c.paused)
            EXPECT_EQ(controller.Target(), 400000) << c.what;
    }
}

// Paused for a queue on the way in, the video comes back as after a queue
// of its own, but only up to a little under what came of the other's
// picture through that queue before it feels its way on; and a pause for
// such a queue soon after coming back is no failed try of our way: the
// next wait is not longer.
TEST(VideoRateController, AfterAQueueOnTheWayInItClimbsToUnderWhatCameThrough)
{
    ClockedController controller(400000);
    controller.Update(Clean(400000));
    for (double queue_s : {0.0, 0.1, 0.2, 0.3})
        controller.WatchInbound(queue_s, 90000);
    ASSERT_TRUE(controller.Paused());
    int waited = 0;
    for (; controller.Paused() && waited < 60; ++waited)
        controller.Update(Clean(30000));
    EXPECT_EQ(waited, VideoRateController::kCleanToResume);
    for (double queue_s : {0.0, 0.1, 0.2, 0.3})
        controller.WatchInbound(queue_s, 90000);
    ASSERT_TRUE(controller.Paused());
    waited = 0;
    for (; controller.Paused() && waited < 60; ++waited)
        controller.Update(Clean(30000));
    EXPECT_EQ(waited, VideoRateController::kCleanToResume);
    // 30, 50 and 75 kb/s, then no further than nine tenths of what came.
    for (int i = 0; i < 3; ++i)
        controller.Update(Clean(controller.Target()));
    EXPECT_EQ(controller.Target(), 81000);
    controller.Update(Clean(controller.Target()));
    EXPECT_LT(controller.Target(), 81000 * 1.2) << "past it only in small steps";
}

// After a queue the target climbs quickly to a little under the rate at
// which it formed, waits there a few clean intervals, then goes past it in
// small steps until half as much again before it grows by half again: a
// way that just filled is not filled again at once.
TEST(VideoRateController, AfterAQueueItWaitsUnderItThenFeelsItsWayPast)
{
    ClockedController controller(1000000, 400000);
    controller.Update({true, 0.0, 0.05, 400000, 0, 0.0});
    // Not a round number: nine tenths of it is a fraction over the target
    // it climbs to.
    controller.Update({true, 0.0, 0.05, 300000, 200001, 0.2});
    ASSERT_EQ(controller.Target(), 160000) << "cut under what arrived, by as much more as the queue is long";
    std::vector<double> growth;
    for (int i = 0; i < 11; ++i) {
        const double before = controller.Target();
        controller.Update(Clean(controller.Target()));
        growth.push_back(controller.Target() / before);
    }
    // Held while the cut's queue drains, quick to under it, then small
    // steps until half as much again.
    const std::vector<double> expected{1.0, 1.0, 1.0, 1.0, 1.125, 1.15, 1.15, 1.15, 1.15, 1.5, 1.5};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(growth[i], expected[i], 0.001) << "interval " << i;
}

// Once the way clears, the paused video comes back after a few clean
// intervals in a row and climbs to nine tenths of its rate within half a
// minute of them; a try that meets a queue again at once makes the next
// wait longer, so the sound does not pay for every try.
TEST(VideoRateController, PausedVideoComesBackAndRecoversItsRateOnceTheWayClears)
{
    constexpr int kMax = 400000;
    ClockedController controller(kMax, VideoRateController::kMinBps);
    controller.Update(Queued(20000));
    ASSERT_TRUE(controller.Paused());
    int intervals = 0;
    for (; controller.Paused() && intervals < 60; ++intervals)
        controller.Update(Clean(30000));
    EXPECT_EQ(intervals, VideoRateController::kCleanToResume);
    EXPECT_EQ(controller.Step(), (VideoStep{2, 2, false}));
    // On a lossy line the queue's going is enough: no interval is clean there.
    ClockedController lossy(kMax, VideoRateController::kMinBps);
    lossy.Update(Queued(20000));
    ASSERT_TRUE(lossy.Paused());
    int lossy_intervals = 0;
    for (; lossy.Paused() && lossy_intervals < 60; ++lossy_intervals)
        lossy.Update({true, 0.1, 0.05, 0, 30000, 0.0});
    EXPECT_EQ(lossy_intervals, VideoRateController::kCleanToResume);
    EXPECT_EQ(controller.Target(), VideoRateController::kMinBps);
    // A receiver that gets all that is sent.
    for (; controller.Target() < kMax * 9 / 10 && intervals < 100; ++intervals)
        controller.Update(Clean(controller.Target()));
    EXPECT_LE(intervals, 30) << "target " << controller.Target();
    EXPECT_EQ(controller.Step(), (VideoStep{1, 1, false}));

    // Back at the lowest: a clean interval between two queued ones is no
    // clear way, and the try that met a queue at once waits longer.
    ClockedController retry(kMax, VideoRateController::kMinBps);
    retry.Update(Queued(20000));
    for (int i = 0; i < VideoRateController::kCleanToResume; ++i)
        retry.Update(Clean(30000));
    ASSERT_FALSE(retry.Paused());
    retry.Update(Queued(20000));
    ASSERT_TRUE(retry.Paused());
    int waited = 0;
    for (; retry.Paused() && waited < 60; ++waited) {
        if (waited == 1)
            retry.Update(Queued(20000));
        else
            retry.Update(Clean(30000));
    }
    EXPECT_EQ(waited,
              2 + std::min(2 * VideoRateController::kCleanToResume, VideoRateController::kMaxCleanToResume));
}

// Paused at the lowest step, then back after as many clean reports as
// it waits.
ClockedController BackAtTheLowestStep()
{
    ClockedController controller(400000, VideoRateController::kMinBps);
    controller.Update(Queued(20000));
    for (int i = 0; i < VideoRateController::kCleanToResume; ++i)
        controller.Update(Clean(30000));
    return controller;
}

// A try back that meets a queue while its picture is still under its full
// size pauses at once: the way that paused it has not widened, and each
// cut would hold the queue (and the strokes and chat in it) a second
// longer. Back at full size, or long after it came back, a queue is cut as
// ever; and the failed try makes the next wait longer.
TEST(VideoRateController, ATryBackThatMeetsAQueueUnderTheFullSizePausesAtOnce)
{
    struct Case {
        const char* what;
        int clean;  // reports after it came back, each a step up
        int held;   // reports after those that say nothing of the way
        bool paused;
    };
    // clang-format off
    const Case cases[] = {
        {"at 30 kb/s, just back",             0, 0,  true},
        {"at 75 kb/s",                        2, 0,  true},
        {"at 112 kb/s, back at full size",    3, 0,  false},
        {"at 75 kb/s, ten seconds after",     2, 20, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller = BackAtTheLowestStep();
        ASSERT_FALSE(controller.Paused()) << c.what;
        for (int i = 0; i < c.clean; ++i)
            controller.Update(Clean(controller.Target()));
        // {reported, lost, round trip s, sent b/s, received b/s, queueing delay s}
        for (int i = 0; i < c.held; ++i)
            controller.Update({true, 0.0, 0.05, controller.Target(), 0, 0.0});
        const int before = controller.Target();
        controller.Update({true, 0.0, 0.05, before, 0, 0.15});
        EXPECT_EQ(controller.Paused(), c.paused) << c.what;
        if (!c.paused) {
            EXPECT_LT(controller.Target(), before) << c.what;
            continue;
        }
        int waited = 0;
        for (; controller.Paused() && waited < 60; ++waited)
            controller.Update(Clean(30000));
        EXPECT_EQ(waited, 2 * VideoRateController::kCleanToResume) << c.what;
    }
}

// A round trip grown by the queue the member's sound came in through
// since the last update (the report came through it too) is the way
// back's (the member's own try fills it): our video, just back at its
// lowest step, goes on. A round trip grown beyond that, or where the way
// in was watched only before the last update, is our try's.
TEST(VideoRateController, ARoundTripGrownByTheQueueOnTheWayInIsThatWays)
{
    struct Case {
        const char* what;
        double way_in_s;  // the member's sound came this much queued
        bool since_last;  // at watches since the last update, not only before it
        double round_trip_s;
        bool paused;
    };
    // clang-format off
    const Case cases[] = {
        {"grown by the way in's queue",                0.12, true,  0.29, false},
        {"grown by much more",                         0.12, true,  0.65, true},
        {"no queue on the way in",                     0.0,  true,  0.29, true},
        {"the way in watched before the last update",  0.12, false, 0.29, true},
    };
    // clang-format on
    // {reported, lost, round trip s, sent b/s, received b/s, queueing delay s}
    const RateReport nothing_new{true, 0.0, 0.05, 30000, 0, 0.0};
    auto watch = [](ClockedController& controller, double queue_s) {
        for (int i = 0; i < 4; ++i)
            controller.WatchInbound(queue_s, 30000);
    };
    for (const Case& c : cases) {
        ClockedController controller = BackAtTheLowestStep();
        ASSERT_FALSE(controller.Paused()) << c.what;
        watch(controller, c.way_in_s);
        controller.Update(nothing_new);
        if (c.since_last)
            watch(controller, c.way_in_s);
        controller.Update({true, 0.0, c.round_trip_s, 30000, 0, 0.0});
        EXPECT_EQ(controller.Paused(), c.paused) << c.what;
    }
}

// A second of the other's picture at 400 kb/s and its sound in time, then
// both queued, the picture at under a third of that.
void SignOfANarrowedWay(ClockedController& controller)
{
    InboundMoment moment;
    moment.queue_s = moment.newest_queue_s = moment.picture_queue_s = 0.0;
    moment.picture_bps = moment.picture_recent_bps = 400000;
    for (int i = 0; i < 20; ++i)
        controller.WatchInbound(moment);
    moment.newest_queue_s = moment.picture_queue_s = 0.06;
    moment.picture_recent_bps = 90000;
    controller.WatchInbound(moment);
}

// Each input is answered with one decision the engine acts on alone: what
// changed and why, the state it leaves (the controller's own), and what the
// member whose sound queues is to hear.
TEST(VideoRateController, EachInputIsAnsweredWithOneDecision)
{
    using Change = VideoRateController::Change;
    using Tell = VideoRateController::Tell;
    using Reason = VideoRateController::PauseReason;
    InboundMoment in_time;
    in_time.queue_s = in_time.newest_queue_s = in_time.picture_queue_s = 0.0;
    in_time.picture_bps = in_time.picture_recent_bps = 400000;
    in_time.picture_silent_s = 0.02;
    struct Case {
        const char* what;
        std::function<void(ClockedController&)> before;
        std::function<void(ClockedController&)> input;
        Change change;
        Reason reason;
        Tell tell;
        bool steep, sign, paused;  // of the queue told
    };
    auto steep_in = [](ClockedController& c) {
        for (double queue_s : {0.0, 0.0, 0.05, 0.12, 0.2, 0.28}) {
            InboundMoment moment;
            moment.queue_s = moment.newest_queue_s = queue_s;
            moment.picture_bps = moment.picture_recent_bps = 90000;
            moment.picture_silent_s = 0.02;
            c.WatchInbound(moment);
        }
    };
    auto grown_more = [](ClockedController& c) {
        InboundMoment moment;
        moment.queue_s = moment.newest_queue_s = 0.36;
        moment.picture_bps = moment.picture_recent_bps = 90000;
        moment.picture_silent_s = 0.02;
        c.WatchInbound(moment);
    };
    // As SignOfANarrowedWay, the other's picture still coming.
    auto sign_coming = [](ClockedController& c) {
        InboundMoment moment;
        moment.queue_s = moment.newest_queue_s = moment.picture_queue_s = 0.0;
        moment.picture_bps = moment.picture_recent_bps = 400000;
        moment.picture_silent_s = 0.02;
        for (int i = 0; i < 20; ++i)
            c.WatchInbound(moment);
        moment.newest_queue_s = moment.picture_queue_s = 0.06;
        moment.picture_recent_bps = 90000;
        c.WatchInbound(moment);
    };
    auto none = [](ClockedController&) {};
    auto queued = [](ClockedController& c) {
        for (int i = 0; i < 10 && !c.Paused(); ++i)
            c.Update(Queued(90000));
    };
    // clang-format off
    const Case cases[] = {
        {"a clean report at the top",     none, [](ClockedController& c) { c.Update(Clean(400000)); },
            Change::kNone, Reason::kNone, Tell::kNothing, false, false, false},
        {"our reports of a queue",        none, queued,
            Change::kPaused, Reason::kQueue, Tell::kNothing, false, false, false},
        {"clean reports after a pause",   queued,
            [](ClockedController& c) {
                for (int i = 0; i < VideoRateController::kCleanToResume; ++i)
                    c.Update(Clean(30000));
            },
            Change::kResumed, Reason::kNone, Tell::kNothing, false, false, false},
        {"the sign of a narrowed way, the picture gone", none, SignOfANarrowedWay,
            Change::kPaused, Reason::kSign, Tell::kNothing, false, false, false},
        {"the sign of a narrowed way, the picture coming", none, sign_coming,
            Change::kPaused, Reason::kSign, Tell::kQueue, false, true, true},
        {"sound in time again after it",  SignOfANarrowedWay,
            [&](ClockedController& c) { c.WatchInbound(in_time); },
            Change::kResumed, Reason::kNone, Tell::kSignTakenBack, false, false, false},
        {"a queue grown steeply on the way in", none, steep_in,
            Change::kPaused, Reason::kInbound, Tell::kQueue, true, false, true},
        {"growing on, already paused",    steep_in, grown_more,
            Change::kNone, Reason::kInbound, Tell::kQueue, true, false, false},
        {"a member's word of a queue grown steeply", none,
            [](ClockedController& c) { c.Told({0.3, true}); },
            Change::kPaused, Reason::kQueue, Tell::kNothing, false, false, false},
        {"a member's word of a standing queue", none,
            [](ClockedController& c) { c.Told({0.15, false}); },
            Change::kUpdateNow, Reason::kNone, Tell::kNothing, false, false, false},
        {"a member's sign",               none,
            [](ClockedController& c) { c.Told({0.03, false, true}); },
            Change::kPaused, Reason::kMemberSign, Tell::kNothing, false, false, false},
        {"the answer that our way is clear", steep_in,
            [](ClockedController& c) {
                VideoRateController::ToldWay clear;
                clear.way_clear = true;
                c.Told(clear);
            },
            Change::kWayClear, Reason::kNone, Tell::kSignKept, false, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller(400000);
        controller.Update(Clean(400000));
        c.before(controller);
        c.input(controller);
        const VideoRateController::Decision& decision = controller.Last();
        EXPECT_EQ(decision.change, c.change) << c.what;
        EXPECT_EQ(decision.reason, c.reason) << c.what;
        EXPECT_EQ(decision.tell, c.tell) << c.what;
        if (c.tell == Tell::kQueue) {
            EXPECT_EQ(decision.steep, c.steep) << c.what;
            EXPECT_EQ(decision.sign, c.sign) << c.what;
            EXPECT_EQ(decision.paused, c.paused) << c.what;
        }
        EXPECT_EQ(decision.change == Change::kNone, std::string(decision.why).empty()) << c.what;
        EXPECT_EQ(decision.target_bps, controller.Target()) << c.what;
        EXPECT_EQ(decision.step, controller.Step()) << c.what;
        EXPECT_EQ(decision.Paused(), controller.Paused()) << c.what;
    }
}

// The picture's step follows the target: half its size under 100 kb/s,
// also half its frames under 50 kb/s (fewer pixels first).
TEST(VideoRateController, ThePictureHalvesItsSizeThenItsFrames)
{
    struct Case {
        int target_bps;
        VideoStep step;
    };
    for (const Case c : {Case{100000, {1, 1, false}}, Case{99999, {2, 1, false}}, Case{50000, {2, 1, false}},
                         Case{49999, {2, 2, false}}}) {
        ClockedController controller(400000, c.target_bps);
        EXPECT_EQ(controller.Step(), c.step) << c.target_bps;
    }
}

// The sound goes first on a poor way: a target too low for twice the full
// picture takes the narrow sound rate, a pause the least, in longer packets.
TEST(VideoRateController, TheSoundTakesLessWhileTheVideoIsLow)
{
    struct Case {
        const char* what;
        int start_bps;
        bool queued;
        int sound_bps;
        int frame_ms;
    };
    constexpr int kWide = 2 * VideoRateController::kFullSizeBps;
    // clang-format off
    const Case cases[] = {
        {"room for twice the full picture", kWide,     false, audio_rtp::kBitrate,       audio_rtp::kFrameMs},
        {"just under it",                   kWide - 1, false, audio_rtp::kNarrowBitrate, audio_rtp::kFrameMs},
        {"the lowest step",     VideoRateController::kMinBps, false, audio_rtp::kNarrowBitrate, audio_rtp::kFrameMs},
        {"paused",              VideoRateController::kMinBps, true,  audio_rtp::kLeastBitrate, audio_rtp::kLeastFrameMs},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller(kWide, c.start_bps);
        controller.Update(c.queued ? Queued(20000) : RateReport{});
        ASSERT_EQ(controller.Paused(), c.queued) << c.what;
        ASSERT_EQ(controller.Target(), c.start_bps) << c.what;
        EXPECT_EQ(controller.Last().sound_bps, c.sound_bps) << c.what;
        EXPECT_EQ(controller.Last().sound_frame_ms, c.frame_ms) << c.what;
    }
}

// A member's answer that our way to it is clear ends a pause made on what
// came in to us alone (its way to us narrowed, not ours to it): the video
// comes back at the lowest step. A pause on a member's word on our own
// way, or one that our own way's queue showed since, stays.
TEST(VideoRateController, AMembersAnswerThatOurWayIsClearEndsAPauseOnWhatCameInAlone)
{
    using Word = VideoRateController::Change;
    VideoRateController::ToldWay clear;
    clear.way_clear = true;
    const VideoRateController::ToldWay steep_word{0.3, true};
    auto steep_inbound = [](ClockedController& controller) {
        for (double queue_s : {0.0, 0.0, 0.05, 0.12, 0.2, 0.28})
            controller.WatchInbound(queue_s, 90000);
    };
    struct Case {
        const char* what;
        std::function<void(ClockedController&)> pause;
        Word action;
    };
    // clang-format off
    const Case cases[] = {
        {"our sign",                                 SignOfANarrowedWay, Word::kWayClear},
        {"a queue grown steeply on the way in",      steep_inbound,      Word::kWayClear},
        {"our sign, then a member's word of a queue on our way",
            [&](ClockedController& c) { SignOfANarrowedWay(c); c.Told(steep_word); },       Word::kNone},
        {"our sign, then our own report of a queue",
            [](ClockedController& c) { SignOfANarrowedWay(c); c.Update(Queued(90000)); },    Word::kNone},
        {"our sign, then a longer round trip alone (the way to us)",
            [](ClockedController& c) { SignOfANarrowedWay(c); c.Update({true, 0.0, 0.6, 0, 0, 0.0}); },
                                                                                               Word::kWayClear},
        {"the member's sign",
            [](ClockedController& c) { c.Told({0.03, false, true}); },                      Word::kNone},
        {"a member's word of a queue on our way",
            [&](ClockedController& c) { c.Told(steep_word); },                               Word::kNone},
        {"our own report of a queue",
            [](ClockedController& c) { c.Update(Queued(90000)); c.Update(Queued(90000)); },  Word::kNone},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller(400000);
        controller.Update(Clean(400000));
        c.pause(controller);
        ASSERT_TRUE(controller.Paused()) << c.what;
        const Word action = controller.Told(clear);
        EXPECT_EQ(action, c.action) << c.what;
        const bool again = action == Word::kWayClear;
        EXPECT_EQ(controller.Paused(), !again) << c.what;
        if (again)
            EXPECT_EQ(controller.Step(), (VideoStep{2, 2, false})) << c.what;
    }
    // Answered, the pause our sign made at the member is taken back where
    // its sound came only a little late (so it does on a lossy line), not
    // where it queued more and more since.
    // Twice the sign's 40 ms tells them apart.
    auto queued_since = [](double queue_s) {
        return [queue_s](ClockedController& controller) {
            SignOfANarrowedWay(controller);
            InboundMoment moment;
            moment.queue_s = moment.newest_queue_s = moment.picture_queue_s = queue_s;
            moment.picture_bps = moment.picture_recent_bps = 90000;
            controller.WatchInbound(moment);
        };
    };
    const std::pair<std::function<void(ClockedController&)>, bool> seen_cases[] = {
        {SignOfANarrowedWay, false},
        {queued_since(0.07), false},
        {queued_since(0.1), true},
        {queued_since(0.12), true},
        {steep_inbound, true}};
    for (const auto& [pause, queue_seen] : seen_cases) {
        ClockedController controller(400000);
        controller.Update(Clean(400000));
        pause(controller);
        ASSERT_EQ(controller.Told(clear), Word::kWayClear);
        EXPECT_EQ(controller.Last().tell, queue_seen ? VideoRateController::Tell::kSignKept
                                                     : VideoRateController::Tell::kSignTakenBack)
            << (queue_seen ? "queued" : "late a moment");
    }
    ClockedController sending(400000);
    sending.Update(Clean(400000));
    EXPECT_EQ(sending.Told(clear), Word::kNone) << "nothing to take back";
    EXPECT_EQ(sending.Target(), 400000);

    // Answered, what comes in queued pauses nothing until it came in time
    // again; then a new queue does.
    ClockedController answered(400000);
    answered.Update(Clean(400000));
    steep_inbound(answered);
    ASSERT_EQ(answered.Told(clear), Word::kWayClear);
    EXPECT_TRUE(answered.WatchInbound(0.4, 90000)) << "the member still hears of it";
    for (double queue_s : {0.6, 0.8, 1.0})
        answered.WatchInbound(queue_s, 90000);
    EXPECT_FALSE(answered.Paused()) << "the member's way's queue";
    for (int i = 0; i < 3; ++i)
        answered.WatchInbound(0.0, 400000);
    steep_inbound(answered);
    EXPECT_TRUE(answered.Paused()) << "a new queue, once the sound came in time again";

    // Answered, a round trip grown alone is the member's way to us: our
    // video goes on, the member's sound in time again or not, until the
    // member's own report measured our way; not answered, it is cut, unless
    // the receiver's own report measured our way without a queue: then the
    // longer round trip is the way back, which our video does not fill.
    const RateReport long_round_trip{true, 0.0, 1.0, 400000, 0, 0.0};
    ClockedController told_clear(400000);
    told_clear.Update(Clean(400000));
    SignOfANarrowedWay(told_clear);
    ASSERT_EQ(told_clear.Told(clear), Word::kWayClear);
    const int resumed_at = told_clear.Target();
    told_clear.Update(long_round_trip);
    for (int i = 0; i < 3; ++i)
        told_clear.WatchInbound(0.0, 400000);
    told_clear.Update(long_round_trip);
    EXPECT_FALSE(told_clear.Paused());
    EXPECT_GE(told_clear.Target(), resumed_at);
    told_clear.Update(Clean(told_clear.Target()));
    told_clear.Update(long_round_trip);
    EXPECT_TRUE(told_clear.Paused()) << "measured since: a try that met a queue";
    // Read at the first update after the member's sound came in time again,
    // a round trip may have crossed its way while it was still queued.
    ClockedController in_time_since(400000);
    in_time_since.Update(Clean(400000));
    SignOfANarrowedWay(in_time_since);
    ASSERT_EQ(in_time_since.Told(clear), Word::kWayClear);
    in_time_since.Update(Clean(in_time_since.Target()));
    for (int i = 0; i < 3; ++i)
        in_time_since.WatchInbound(0.0, 400000);
    in_time_since.Update(long_round_trip);
    EXPECT_FALSE(in_time_since.Paused()) << "timed while the way in was still queued";
    in_time_since.Update(long_round_trip);
    EXPECT_TRUE(in_time_since.Paused()) << "timed since: a try that met a queue";
    ClockedController untold(400000);
    untold.Update(Clean(400000));
    untold.Update(long_round_trip);
    EXPECT_LT(untold.Target(), 400000);
    ClockedController measured(400000);
    measured.Update(Clean(400000));
    measured.Update({true, 0.0, 1.0, 400000, 400000, 0.0});
    EXPECT_EQ(measured.Target(), 400000);
    measured.Update({true, 0.0, 1.0, 400000, 400000, 0.3});
    EXPECT_LT(measured.Target(), 400000) << "a queue our way still cuts";
}

// A way that carried less of the other's picture through its queue than
// twice the lowest target has no room for even that beside the sound: the
// video waits far longer before it tries again, each try would fill the
// queue the sound, strokes and chat wait in. Where more came through, or
// came of ours while we sent more, it tries as soon as before; and what
// came of ours while we sent little tells nothing of the room, nor does
// the picture of a member that paused on the same narrowing (its word
// within seconds of our pause, before it or after our reading).
TEST(VideoRateController, AWayWithoutRoomForTheLowestStepIsTriedSeldom)
{
    struct Case {
        const char* what;
        std::function<void(ClockedController&)> fill;
        int clean_to_resume;
    };
    auto inbound = [](int64_t picture_bps) {
        return [picture_bps](ClockedController& controller) {
            for (double queue_s : {0.0, 0.1, 0.2, 0.3})
                controller.WatchInbound(queue_s, picture_bps);
        };
    };
    // {reported, lost, round trip s, sent b/s, received b/s, queueing delay s}
    auto own = [](int sent_bps, int received_bps) {
        return [sent_bps, received_bps](ClockedController& controller) {
            controller.Update(RateReport{true, 0.0, 0.05, sent_bps, received_bps, 0.6});
        };
    };
    // Seen early, the queue had stood a moment only: what came of the
    // picture while it then stood (half a second of watches) tells the
    // room, not what came before.
    auto inbound_then = [](int64_t picture_bps, double queue_s) {
        return [picture_bps, queue_s](ClockedController& controller) {
            for (double queue : {0.0, 0.1, 0.2, 0.3})
                controller.WatchInbound(queue, 110000);
            for (int i = 0; i < 10; ++i)
                controller.WatchInbound(queue_s, picture_bps);
        };
    };
    // Told of the queue at once, the other pauses too: once what it sent
    // before came through the queue (as long as the queue was), its picture
    // thins out, which tells nothing of the room.
    auto inbound_then_thin = [](int64_t picture_bps) {
        return [picture_bps](ClockedController& controller) {
            for (double queue : {0.0, 0.1, 0.2, 0.3})
                controller.WatchInbound(queue, 110000);
            for (int i = 0; i < 10; ++i)
                controller.WatchInbound(0.6, i < 6 ? 110000 : picture_bps);
        };
    };
    // The other's word that it paused on what came in to it (our way)
    // comes behind the last picture it sent.
    auto inbound_then_told_paused = [](int64_t picture_bps) {
        return [picture_bps](ClockedController& controller) {
            for (double queue : {0.0, 0.1, 0.2, 0.3})
                controller.WatchInbound(queue, 110000);
            controller.WatchInbound(0.6, 110000);
            VideoRateController::ToldWay paused;
            paused.queue_s = 0.3;
            paused.steep = paused.paused = true;
            controller.Told(paused);
            for (int i = 0; i < 9; ++i)
                controller.WatchInbound(0.6, picture_bps);
        };
    };
    // Paused on the sign of a narrowed way, before its queue stood: what
    // came of the picture while it then stood, but for its first 0.3 s
    // (what came before the way narrowed) and the tail where the other's
    // picture, paused too, thins out, tells the room; a queue that never
    // stood tells nothing.
    auto sign_then = [](std::vector<std::pair<double, int64_t>> watches) {
        return [watches](ClockedController& controller) {
            SignOfANarrowedWay(controller);
            for (const auto& [queue_s, picture_bps] : watches)
                controller.WatchInbound(queue_s, picture_bps);
        };
    };
    // The member's word that it paused on what came in to it, our way
    // clear: it paused on the same narrowing (a home's link narrows both
    // ways), and its word may come after what came of its picture.
    VideoRateController::ToldWay member_paused;
    member_paused.paused = true;
    auto watches = [](int n, double queue_s, int64_t picture_bps) {
        return std::vector<std::pair<double, int64_t>>(static_cast<size_t>(n), {queue_s, picture_bps});
    };
    auto then = [](std::vector<std::pair<double, int64_t>> a,
                   const std::vector<std::pair<double, int64_t>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"a sign, then 300 kb/s, 110, and a thin tail",
         sign_then(then(then(watches(6, 0.6, 300000), watches(8, 0.6, 110000)), watches(6, 0.6, 20000))),
         VideoRateController::kCleanToResume},
        {"a sign, then 300 kb/s and 50 while it stood",
         sign_then(then(watches(6, 0.6, 300000), watches(14, 0.6, 50000))),
         VideoRateController::kNoRoomCleanToResume},
        {"a sign, then 20 kb/s as it drained", sign_then(watches(20, 0.05, 20000)),
         VideoRateController::kCleanToResume},
        {"a sign, the other's sign too, then 300 kb/s and 50 while it stood",
         [&](ClockedController& c) {
             SignOfANarrowedWay(c);
             c.Told({0.06, false, true, false, false, true});
             for (const auto& [queue_s, picture_bps] : then(watches(6, 0.6, 300000), watches(14, 0.6, 50000)))
                 c.WatchInbound(queue_s, picture_bps);
         },
         VideoRateController::kCleanToResume},
        {"a sign, then 300 kb/s and 50 while it stood, the other's sign told after that",
         [&](ClockedController& c) {
             sign_then(then(watches(6, 0.6, 300000), watches(14, 0.6, 50000)))(c);
             c.Told({0.06, false, true, false, false, true});
         },
         VideoRateController::kCleanToResume},
        {"the other's sign first, then 300 kb/s and 50 while it stood",
         [&](ClockedController& c) {
             for (int i = 0; i < 20; ++i)
                 c.WatchInbound(0.0, 400000);
             c.Told({0.06, false, true, false, false, true});
             for (const auto& [queue_s, picture_bps] : then(watches(6, 0.6, 300000), watches(14, 0.6, 50000)))
                 c.WatchInbound(queue_s, picture_bps);
         },
         VideoRateController::kCleanToResume},
        {"55 kb/s of the other's picture came through", inbound(55000),
         VideoRateController::kNoRoomCleanToResume},
        {"55 kb/s, the other said it paused just after",
         [&](ClockedController& c) {
             inbound(55000)(c);
             c.Told(member_paused);
         },
         VideoRateController::kCleanToResume},
        {"55 kb/s, the other said it paused just before",
         [&](ClockedController& c) {
             c.Told(member_paused);
             inbound(55000)(c);
         },
         VideoRateController::kCleanToResume},
        {"55 kb/s, the other said it paused long before, its picture came since",
         [&](ClockedController& c) {
             c.Told(member_paused);
             for (int i = 0; i < 80; ++i)
                 c.WatchInbound(0.0, 400000);
             inbound(55000)(c);
         },
         VideoRateController::kNoRoomCleanToResume},
        {"110 kb/s, then 50 while the queue stood", inbound_then(50000, 0.6),
         VideoRateController::kNoRoomCleanToResume},
        {"110 kb/s, then 50 as it drained", inbound_then(50000, 0.05), VideoRateController::kCleanToResume},
        {"110 kb/s, thinning to 30 once the queue's length passed", inbound_then_thin(30000),
         VideoRateController::kCleanToResume},
        {"110 kb/s, thinning to 30 once the other said it paused", inbound_then_told_paused(30000),
         VideoRateController::kCleanToResume},
        {"110 kb/s of it came through", inbound(110000), VideoRateController::kCleanToResume},
        {"45 of our 400 kb/s came through", own(400000, 45000), VideoRateController::kNoRoomCleanToResume},
        {"45 of our 400 kb/s came through as it was cut, then the other's words: steep, and that it paused",
         [&](ClockedController& c) {
             c.Update(RateReport{true, 0.0, 0.05, 400000, 45000, 0.15});
             c.Told({0.3, true});
             c.Told(member_paused);
         },
         VideoRateController::kNoRoomCleanToResume},
        {"90 of our 400 kb/s came through", own(400000, 90000), VideoRateController::kCleanToResume},
    };
    for (const Case& c : cases) {
        ClockedController controller(400000);
        controller.Update(Clean(400000));
        c.fill(controller);
        ASSERT_TRUE(controller.Paused()) << c.what;
        int waited = 0;
        for (; controller.Paused() && waited < 100; ++waited)
            controller.Update(Clean(20000));
        EXPECT_EQ(waited, c.clean_to_resume) << c.what;
    }
    // Sending only the lowest, a queue says nothing of the room: the next
    // try comes as soon as ever.
    ClockedController lowest(400000, VideoRateController::kMinBps);
    lowest.Update(Queued(20000));
    ASSERT_TRUE(lowest.Paused());
    int waited = 0;
    for (; lowest.Paused() && waited < 100; ++waited)
        lowest.Update(Clean(20000));
    EXPECT_EQ(waited, VideoRateController::kCleanToResume);
}

// Paused on the sign of a narrowed way whose queue then never stood (the
// room stays unknown), the video climbs back quickly only to a little
// under what the picture came at as the way narrowed (a third of its rate
// before), not to where it was on the wide way.
TEST(VideoRateController, AfterASignItClimbsQuicklyOnlyToUnderWhatThePictureCameAtAsItNarrowed)
{
    ClockedController controller(400000);
    controller.Update(Clean(400000));
    SignOfANarrowedWay(controller);
    ASSERT_TRUE(controller.Paused());
    for (int i = 0; i < 20; ++i)
        controller.WatchInbound(0.05, 20000);
    for (int i = 0; i < VideoRateController::kCleanToResume; ++i)
        controller.Update(Clean(20000));
    ASSERT_FALSE(controller.Paused());
    // At the lowest target, as small as any step there: the pause on the
    // sign alone kept the picture's size, its coming back does not.
    EXPECT_EQ(controller.Step(), (VideoStep{2, 2, false}));
    std::vector<int> targets;
    for (int i = 0; i < 6; ++i)
        targets.push_back(controller.Update(Clean(controller.Target())));
    EXPECT_EQ(targets, (std::vector<int>{50000, 75000, 112500, 126000, 144900, 166635}));
}

// Paused where the lowest step had no room, the video comes back at once
// when the other's picture comes in time for a second at what that step
// needs (the way widened), and climbs quickly to a little under that rate,
// then by small steps; a picture that comes thin, or queued, or only a
// moment, or while the room is still being learnt, keeps it paused.
TEST(VideoRateController, PausedWithoutRoomItComesBackOnceTheOthersPictureComesWide)
{
    struct Case {
        const char* what;
        double queue_s;
        int64_t picture_bps;
        int watches_before;  // after the pause, while the room is learnt
        int watches;         // of the picture so
        bool paused;
        bool our_way_alone = false;  // a member saw our way out narrow alone
    };
    // clang-format off
    const Case cases[] = {
        {"120 kb/s in time for a second",  0.0,  120000, 10, 20, false},
        {"a key frame's burst: 120 kb/s in time for 0.3 s", 0.0, 120000, 10, 6, true},
        {"120 kb/s, queued",               0.2,  120000, 10, 20, true},
        {"50 kb/s in time",                0.0,  50000,  10, 20, true},
        {"120 kb/s while learning the room", 0.0, 120000, 2, 1, true},
        {"120 kb/s in time, our way out narrowed alone", 0.0, 120000, 10, 20, true, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        ClockedController controller(400000);
        controller.Update(Clean(400000));
        for (double queue_s : {0.0, 0.1, 0.2, 0.3})
            controller.WatchInbound(queue_s, 55000);
        ASSERT_TRUE(controller.Paused()) << c.what;
        if (c.our_way_alone)
            controller.OurWayAloneNarrowed();
        for (int i = 0; i < c.watches_before; ++i)
            controller.WatchInbound(0.3, 55000);
        for (int i = 0; i < c.watches; ++i)
            controller.WatchInbound(c.queue_s, c.picture_bps);
        EXPECT_EQ(controller.Paused(), c.paused) << c.what;
        if (c.paused)
            continue;
        EXPECT_EQ(controller.Target(), VideoRateController::kMinBps) << c.what;
        std::vector<int> targets;
        for (int i = 0; i < 5; ++i)
            targets.push_back(controller.Update(Clean(controller.Target())));
        EXPECT_EQ(targets, (std::vector<int>{50000, 75000, 108000, 124199, 142828}))
            << c.what << ": quick to under what came, then by 15 % at a time";
    }
    // A key frame's burst among a thin picture is no wider way.
    ClockedController controller(400000);
    controller.Update(Clean(400000));
    for (double queue_s : {0.0, 0.1, 0.2, 0.3})
        controller.WatchInbound(queue_s, 55000);
    for (int i = 0; i < 10; ++i)
        controller.WatchInbound(0.3, 55000);
    for (int i = 0; i < 20; ++i)
        controller.WatchInbound(0.0, i % 3 == 0 ? 200000 : 40000);
    EXPECT_TRUE(controller.Paused());
}

// Paused on a queue at the lowest step, the video comes back after three
// clean reports in a row; paused again within ten seconds of coming back,
// the next try waits for six.
TEST(VideoRateController, ATryBackWaitsThreeCleanReportsAndTwiceAsManyAfterAShortOne)
{
    struct Case {
        int silent_updates;  // between coming back and the next queue
        int clean_to_resume;
    };
    for (const Case c : {Case{18, 6}, Case{19, 3}}) {
        ClockedController controller(400000, VideoRateController::kMinBps);
        controller.Update(Queued(90000));
        ASSERT_TRUE(controller.Paused());
        for (int i = 0; i < 3; ++i)
            controller.Update(Clean(90000));
        ASSERT_FALSE(controller.Paused());
        for (int i = 0; i < c.silent_updates; ++i)
            controller.Update({false, 0.0, 0.0, 0, 0, 0.0});
        controller.Update(Queued(90000));
        ASSERT_TRUE(controller.Paused()) << c.silent_updates;
        for (int i = 1; i < c.clean_to_resume; ++i) {
            controller.Update(Clean(90000));
            EXPECT_TRUE(controller.Paused()) << c.silent_updates << ": clean report " << i;
        }
        controller.Update(Clean(90000));
        EXPECT_FALSE(controller.Paused()) << c.silent_updates;
    }
}

}  // namespace
}  // namespace velqo::test
