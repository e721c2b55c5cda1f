// The judgement of what comes in: the sign of a narrowed way, the queue
// grown steeply on the way in, and a member's answer while it stands.
#include "platform/rtcsdk/rate/inbound_judge.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velqo::test {
namespace {

using namespace rtcsdk;

constexpr auto kReadEvery = std::chrono::milliseconds(WayIn::kWatchMs);

// The judge on a clock moved a watch at a time.
class JudgeOnAClock {
public:
    InboundJudge::Reading Read(const InboundMoment& moment)
    {
        now_ += kReadEvery;
        return judge.Read(moment, now_);
    }
    InboundJudge::Reading Read(double queue_s, double overdue_s = 0)
    {
        InboundMoment moment;
        moment.queue_s = moment.newest_queue_s = queue_s;
        moment.overdue_s = overdue_s;
        moment.picture_bps = moment.picture_recent_bps = 90000;
        return Read(moment);
    }

    InboundJudge judge;

private:
    RateTime now_ = RateTime{} + std::chrono::hours(1);
};

// A queue counts as grown steeply where it grew 0.15 s over the least of
// the last half second at two watches in a row, no shorter than at the
// watch before: a key frame's burst drains by then, and a queue growing
// 0.2 s a second does not get there, one growing 0.4 s a second does.
TEST(InboundJudge, AQueueIsSteepOnlyGrowingFastAtTwoWatchesInARow)
{
    std::vector<double> slow, faster;
    for (int i = 0; i < 30; ++i) {
        slow.push_back(0.01 * i);
        faster.push_back(0.02 * i);
    }
    struct Case {
        const char* what;
        std::vector<double> queues_s;  // one a watch; negative: nothing came
        bool steep;
    };
    // clang-format off
    const Case cases[] = {
        {"a queue growing steeply",         {0.0, 0.0, 0.05, 0.12, 0.2, 0.28}, true},
        {"grown at one watch only",         {0.0, 0.0, 0.2},                   false},
        {"a burst that drains at once",     {0.0, 0.0, 0.25, 0.05, 0.0, 0.0}, false},
        {"grown, then a little shorter",    {0.0, 0.0, 0.2, 0.19},            false},
        {"grown, then as long again",       {0.0, 0.0, 0.2, 0.2},             true},
        {"0.2 s more each second",          slow,                              false},
        {"0.4 s more each second",          faster,                            true},
        {"nothing came between",            {0.3, -1.0, -1.0, 0.3, 0.3, -1.0}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        JudgeOnAClock watched;
        bool steep = false;
        for (double queue_s : c.queues_s) {
            const InboundJudge::Reading reading = watched.Read(queue_s);
            steep = steep || reading.steep;
            EXPECT_DOUBLE_EQ(reading.queue_s, queue_s < 0 ? -1 : queue_s) << c.what;
        }
        EXPECT_EQ(steep, c.steep) << c.what;
    }
}

// A full way lets little sound through: once the sound came queued, the
// time its next piece is overdue adds to the queue; after sound near in
// time (a sender that went quiet) it adds nothing.
TEST(InboundJudge, SoundOverdueAfterQueuedSoundAddsToTheQueue)
{
    struct Case {
        const char* what;
        double queue_s;
        double overdue_s;
        double taken_s;
    };
    // clang-format off
    const Case cases[] = {
        {"50 ms queued, overdue",      0.05, 0.1, 0.15},
        {"40 ms queued, overdue",      0.04, 0.1, 0.14},
        {"30 ms queued, overdue",      0.03, 0.1, 0.03},
        {"50 ms queued, coming",       0.05, 0.0, 0.05},
    };
    // clang-format on
    for (const Case& c : cases) {
        JudgeOnAClock watched;
        watched.Read(0.0);
        watched.Read(0.0);
        EXPECT_DOUBLE_EQ(watched.Read(c.queue_s, c.overdue_s).queue_s, c.taken_s) << c.what;
    }
    // Steep on what the overdue sound adds, where the sound alone is not.
    JudgeOnAClock watched;
    bool steep = false;
    for (const auto& [queue_s, overdue_s] : std::vector<std::pair<double, double>>{
             {0.0, 0}, {0.0, 0}, {0.06, 0}, {0.06, 0.05}, {0.06, 0.1}, {0.06, 0.15}})
        steep = watched.Read(queue_s, overdue_s).steep || steep;
    EXPECT_TRUE(steep);
}

InboundMoment Came(double newest_s, double overdue_s, double silent_s, int64_t picture_recent_bps,
                   double picture_queue_s, double picture_silent_s)
{
    InboundMoment m;
    m.queue_s = 0.0;
    m.newest_queue_s = newest_s;
    m.overdue_s = overdue_s;
    m.silent_s = silent_s;
    m.picture_bps = 400000;
    m.picture_recent_bps = picture_recent_bps;
    m.picture_queue_s = picture_queue_s;
    m.picture_silent_s = picture_silent_s;
    return m;
}

// The sign: sound in time at the last readings, then late, or held up
// while the picture still comes after it; the picture queued, at under
// 35 % of its most within the second before.
TEST(InboundJudge, ASignIsSeenWhereSoundInTimeTurnsLateAndThePictureThins)
{
    const InboundMoment in_time = Came(0.0, 0, 0.01, 400000, 0.0, 0.01);
    struct Case {
        const char* what;
        InboundMoment before;  // the last second's readings
        InboundMoment now;
        bool seen;
    };
    // clang-format off
    const Case cases[] = {
        {"late, the picture thin",                in_time, Came(0.05, 0, 0.01, 90000, 0.05, 0.01),     true},
        {"late 40 ms",                            in_time, Came(0.04, 0, 0.01, 90000, 0.05, 0.01),     true},
        {"late 30 ms",                            in_time, Came(0.03, 0, 0.01, 90000, 0.05, 0.01),     false},
        {"held up, the picture 50 ms after it",   in_time, Came(0.0, 0.08, 0.12, 90000, 0.05, 0.07),   true},
        {"held up, the picture 30 ms after it",   in_time, Came(0.0, 0.08, 0.12, 90000, 0.05, 0.09),   false},
        {"the picture at 35 % of what it was",    in_time, Came(0.05, 0, 0.01, 140000, 0.05, 0.01),    false},
        {"a key frame's burst",                   in_time, Came(0.2, 0, 0.01, 460000, 0.1, 0.01),      false},
        {"a lossy line: the picture in time",     in_time, Came(0.0, 0.08, 0.12, 90000, 0.0, 0.02),    false},
        {"the member stops sending",              in_time, Came(0.0, 0.08, 0.12, 0, 0.05, 0.11),       false},
        {"late behind a standing queue",          Came(0.03, 0, 0.01, 400000, 0.03, 0.01),
                                                           Came(0.05, 0, 0.01, 90000, 0.05, 0.01),     false},
    };
    // clang-format on
    for (const Case& c : cases) {
        JudgeOnAClock watched;
        for (int i = 0; i < 20; ++i)
            watched.Read(c.before);
        EXPECT_EQ(watched.judge.SignSeen(c.now), c.seen) << c.what;
        EXPECT_EQ(watched.judge.PictureBefore(), 400000) << c.what;
    }
    JudgeOnAClock watched;
    EXPECT_FALSE(watched.judge.SignSeen(Came(0.05, 0, 0.01, 90000, 0.05, 0.01))) << "nothing read before";
    for (int i = 0; i < 20; ++i)
        watched.Read(in_time);
    EXPECT_EQ(watched.judge.NarrowedToBps(), 140000) << "the way carries at most what the picture thinned to";
}

// Paused on a sign, sound in time takes it back where it never came queued
// since, or where the picture is back near its rate: a narrowed way lets
// a piece of sound through in time, not the picture as before. Whether a
// queue was seen since tells a narrowed way from a lossy line.
TEST(InboundJudge, OnASignSoundInTimeTakesItBackUnlessTheWayQueuedSince)
{
    const int64_t before_bps = 400000;
    const InboundMoment in_time_thin = Came(0.0, 0, 0.01, 90000, 0.0, 0.01);
    const InboundMoment in_time_back = Came(0.0, 0, 0.01, 140000, 0.0, 0.01);
    struct Case {
        const char* what;
        double paused_on_s;
        std::vector<InboundMoment> since;
        InboundMoment now;
        bool taken_back;
        bool queue_seen;
    };
    // clang-format off
    const Case cases[] = {
        {"held up only, then in time",        0.0,  {},                                           in_time_thin, true,  false},
        {"late 30 ms, then in time",          0.03, {},                                           in_time_thin, true,  false},
        {"late, in time, the picture thin",   0.05, {},                                           in_time_thin, false, false},
        {"late, in time, the picture back",   0.05, {},                                           in_time_back, true,  false},
        {"queued 80 ms since",                0.05, {Came(0.08, 0, 0.01, 90000, 0.08, 0.01)},   in_time_back, true,  true},
        {"queued 70 ms since",                0.05, {Came(0.07, 0, 0.01, 90000, 0.07, 0.01)},   in_time_thin, false, false},
        {"in time but overdue",               0.0,  {},                 Came(0.0, 0.02, 0.03, 90000, 0.0, 0.01), false, false},
        {"nothing came",                      0.0,  {},                 Came(-1, 0, -1, 90000, 0.0, 0.01),       false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        InboundJudge judge;
        judge.PausedOn(c.paused_on_s);
        for (const InboundMoment& m : c.since)
            judge.InTimeOnSign(m, before_bps);
        EXPECT_EQ(judge.InTimeOnSign(c.now, before_bps), c.taken_back) << c.what;
        EXPECT_EQ(judge.QueueSeenSincePause(), c.queue_seen) << c.what;
    }
}

// What comes in pauses nothing before the call is heard from, nor while a
// member's answer that our way is clear stands: that ends once its sound
// came in time (under 40 ms) at three readings in a row.
TEST(InboundJudge, AnAnswerStandsUntilTheSoundComesInTimeThreeReadingsInARow)
{
    auto reading = [](double newest_s) {
        InboundMoment m;
        m.newest_queue_s = newest_s;
        return m;
    };
    InboundJudge judge;
    EXPECT_FALSE(judge.MayPause()) << "not heard from";
    judge.ReportCame();
    EXPECT_TRUE(judge.MayPause());
    judge.Answered();
    const std::pair<double, bool> readings[] = {
        {0.0, false}, {0.039, false}, {0.04, false},  // late: counted anew
        {0.0, false}, {-1, false},                    // nothing came: counted anew
        {0.0, false}, {0.01, false},  {0.03, true},
    };
    for (const auto& [newest_s, may_pause] : readings) {
        judge.NoteAnswered(reading(newest_s));
        EXPECT_EQ(judge.MayPause(), may_pause) << newest_s;
    }
}

// After an answer a longer round trip is the member's way to us: not read
// while the answer stands, at the update after it ended (that report may
// have crossed the queue), nor until the member's own report of our way.
TEST(InboundJudge, AfterAnAnswerTheRoundTripIsNotOursUntilTheMembersOwnReport)
{
    RateReport without_own;
    without_own.reported = true;
    RateReport own = without_own;
    own.received_bps = 90000;
    auto in_time = [](InboundJudge& judge) {
        InboundMoment m;
        m.newest_queue_s = 0.0;
        for (int i = 0; i < 3; ++i)
            judge.NoteAnswered(m);
    };

    InboundJudge judge;
    EXPECT_TRUE(judge.RoundTripOurs(without_own)) << "no answer";
    judge.Answered();
    EXPECT_FALSE(judge.RoundTripOurs(own)) << "the answer stands";
    in_time(judge);
    EXPECT_FALSE(judge.RoundTripOurs(own)) << "it stood since the last update";
    EXPECT_TRUE(judge.RoundTripOurs(without_own)) << "the member's own report came";

    InboundJudge unmeasured;
    unmeasured.Answered();
    in_time(unmeasured);
    EXPECT_FALSE(unmeasured.RoundTripOurs(without_own));
    EXPECT_FALSE(unmeasured.RoundTripOurs(without_own)) << "no report of the member's own yet";
    EXPECT_TRUE(unmeasured.RoundTripOurs(own));
}

}  // namespace
}  // namespace velqo::test
