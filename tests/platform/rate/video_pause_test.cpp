// The video's pause: its one reason, what it takes back, how long a try
// back waits.
#include "platform/rtcsdk/rate/video_pause.h"

#include <gtest/gtest.h>

#include <functional>

namespace velqo::test {
namespace {

using namespace rtcsdk;
using namespace std::chrono_literals;
using Reason = PauseReason;

const RateTime kPausedFirst = RateTime{} + std::chrono::hours(1);

// {reported, lost, round trip s, sent b/s, received b/s, queueing delay s}
const RateReport kCleanOfOurs{true, 0.0, 0.05, 30000, 30000, 0.0};
const ReportQueue::Reading kNoQueue{};
const ReportQueue::Reading kRoundTripQueue{true, 0.2};
ReportQueue::Reading OneWayQueue()
{
    ReportQueue::Reading reading{true, 0.2};
    reading.one_way = true;
    return reading;
}

// A reason turns into another only as the way shows more: a queue seen on
// our own way makes a pause on what came in the way's; a sign that stands
// is the way's, ours by what came in unless our way showed the queue, the
// member's by its word on our way. Only a pause made on what came in
// alone ends on the member's answer that our way is clear.
TEST(VideoPause, AReasonTurnsIntoAnotherAsTheWayShowsMore)
{
    using Step = std::function<void(VideoPause&)>;
    const Step our_way_queued = [](VideoPause& p) { p.OurWayQueued(); };
    const Step sign_stands = [](VideoPause& p) { p.SignStands(); };
    const Step nothing = [](VideoPause&) {};
    struct Case {
        const char* what;
        Reason paused_on;
        Step first, then;
        Reason reason;
        bool ends_on_way_clear;
    };
    // clang-format off
    const Case cases[] = {
        {"a queue on what came in",                 Reason::kInbound,    nothing,        nothing,     Reason::kInbound,    true},
        {"then our way's queue",                    Reason::kInbound,    our_way_queued, nothing,     Reason::kQueue,      false},
        {"our sign",                                Reason::kSign,       nothing,        nothing,     Reason::kSign,       true},
        {"our sign, then our way's queue",          Reason::kSign,       our_way_queued, nothing,     Reason::kSign,       false},
        {"our sign stands",                         Reason::kSign,       sign_stands,    nothing,     Reason::kInbound,    true},
        {"our way's queue, then our sign stands",   Reason::kSign,       our_way_queued, sign_stands, Reason::kQueue,      false},
        {"the member's sign",                       Reason::kMemberSign, nothing,        nothing,     Reason::kMemberSign, false},
        {"the member's sign stands",                Reason::kMemberSign, sign_stands,    nothing,     Reason::kQueue,      false},
        {"the member's sign, our way's queue",      Reason::kMemberSign, our_way_queued, nothing,     Reason::kMemberSign, false},
        {"our way's queue, shown again",            Reason::kQueue,      our_way_queued, sign_stands, Reason::kQueue,      false},
    };
    // clang-format on
    for (const Case& c : cases) {
        VideoPause pause;
        if (c.paused_on == Reason::kSign || c.paused_on == Reason::kMemberSign)
            pause.PauseOnSign(c.paused_on, {}, kPausedFirst);
        else
            pause.Pause(c.paused_on, false, kPausedFirst);
        c.first(pause);
        c.then(pause);
        EXPECT_EQ(pause.Reason(), c.reason) << c.what;
        EXPECT_EQ(pause.OnWhatCameIn(), c.ends_on_way_clear) << c.what;
        EXPECT_EQ(pause.OnSign(), c.reason == Reason::kSign || c.reason == Reason::kMemberSign) << c.what;
    }
    // The mark that our way queued belongs to that pause on a sign alone.
    VideoPause pause;
    pause.PauseOnSign(Reason::kSign, {}, kPausedFirst);
    pause.OurWayQueued();
    pause.Resume(kPausedFirst + 1s);
    EXPECT_FALSE(pause.Paused());
    pause.PauseOnSign(Reason::kSign, {}, kPausedFirst + 2s);
    EXPECT_TRUE(pause.OnWhatCameIn()) << "a new sign starts without it";
    // Nothing paused, nothing turns.
    VideoPause going;
    going.OurWayQueued();
    going.SignStands();
    EXPECT_FALSE(going.Paused());
}

// A pause on a sign keeps the video as it went; taken back, that returns,
// and with it whether our way out was seen to narrow alone goes.
TEST(VideoPause, ASignTakenBackReturnsTheVideoAsItWent)
{
    VideoPause pause;
    VideoPause::Snapshot before;
    before.target = {250000, 300000, 4};
    before.room = {90000, kPausedFirst + 300ms};
    before.picture_bps = 400000;
    pause.PauseOnSign(Reason::kSign, before, kPausedFirst);
    pause.OurWayAloneNarrowed();
    ASSERT_TRUE(pause.OnSign());
    const VideoPause::Snapshot& back = pause.TakeBack();
    EXPECT_FALSE(pause.Paused());
    EXPECT_FALSE(pause.OurWayAlone());
    EXPECT_EQ(back.target.target, 250000);
    EXPECT_EQ(back.target.queued_at_bps, 300000);
    EXPECT_EQ(back.target.clean_since_queue, 4);
    EXPECT_EQ(back.room.bps, 90000);
    EXPECT_EQ(back.room.through_until, kPausedFirst + 300ms);
    EXPECT_EQ(back.picture_bps, 400000);
    // A way seen narrowed alone stays so until the video comes back.
    pause.OurWayAloneNarrowed();
    pause.Pause(Reason::kInbound, false, kPausedFirst + 1s);
    EXPECT_TRUE(pause.OurWayAlone());
    pause.Resume(kPausedFirst + 2s);
    EXPECT_FALSE(pause.OurWayAlone());
}

// Clean reports in a row bring the video back: three; twice as many after
// each try that met our way's queue within ten seconds of coming back, up
// to twelve; thirty where the way filled under what the lowest step needs.
TEST(VideoPause, ATryBackWaitsLongerAfterEachThatFoundNoRoom)
{
    VideoPause pause;
    RateTime now = kPausedFirst;
    // Paused on our own queue, then as many clean reports as it takes.
    auto clean_to_resume = [&](bool no_room) {
        pause.Pause(Reason::kQueue, true, now);
        int reports = 0;
        while (pause.Paused() && reports < 100) {
            now += 500ms;
            ++reports;
            pause.Reported(kCleanOfOurs, kNoQueue, no_room, now);
        }
        return reports;
    };
    EXPECT_EQ(clean_to_resume(false), 3) << "the first try";
    now += 9s;
    EXPECT_EQ(clean_to_resume(false), 6) << "paused again within ten seconds";
    now += 9s;
    EXPECT_EQ(clean_to_resume(false), 12);
    now += 9s;
    EXPECT_EQ(clean_to_resume(false), 12) << "no longer than twelve";
    now += 10s;
    EXPECT_EQ(clean_to_resume(false), 3) << "ten seconds after: a try that held";
    EXPECT_EQ(clean_to_resume(true), 30) << "no room for the lowest step";

    // A pause on what came in is no failed try of our way.
    VideoPause inbound;
    inbound.Pause(Reason::kQueue, true, kPausedFirst);
    for (int i = 1; i <= 3; ++i)
        inbound.Reported(kCleanOfOurs, kNoQueue, false, kPausedFirst + i * 500ms);
    ASSERT_FALSE(inbound.Paused());
    inbound.Pause(Reason::kInbound, false, kPausedFirst + 2s);
    EXPECT_EQ(inbound.CleanToResume(false), 3);
    EXPECT_TRUE(inbound.ShortlyAfterResume(kPausedFirst + 2s));
    EXPECT_FALSE(inbound.ShortlyAfterResume(kPausedFirst + 1500ms + 10s));
}

// Only the receivers' own reports tell of a clear way, and they must come
// clean in a row: a queue starts the count again, a report that measured
// nothing leaves it. Loss without a queue counts as clean.
TEST(VideoPause, OnlyCleanReportsInARowBringItBack)
{
    struct Case {
        const char* what;
        RateReport report;
        ReportQueue::Reading reading;
        bool counts;
    };
    // clang-format off
    const Case cases[] = {
        {"clean",                          kCleanOfOurs,                          kNoQueue,       true},
        {"lossy, no queue",                {true, 0.2, 0.05, 30000, 20000, 0.0},  kNoQueue,       true},
        {"nothing measured",               {true, 0.0, 0.05, 30000, 0, 0.0},      kNoQueue,       false},
    };
    // clang-format on
    for (const Case& c : cases) {
        VideoPause pause;
        pause.Pause(Reason::kQueue, true, kPausedFirst);
        RateTime now = kPausedFirst;
        for (int i = 0; i < 2; ++i)
            pause.Reported(kCleanOfOurs, kNoQueue, false, now += 500ms);
        EXPECT_EQ(pause.Reported(c.report, c.reading, false, now += 500ms), c.counts) << c.what;
        EXPECT_EQ(pause.Paused(), !c.counts) << c.what;
    }
    VideoPause queued;
    queued.Pause(Reason::kInbound, false, kPausedFirst);
    RateTime now = kPausedFirst;
    queued.Reported(kCleanOfOurs, kNoQueue, false, now += 500ms);
    queued.Reported(kCleanOfOurs, kNoQueue, false, now += 500ms);
    queued.Reported({true, 0.0, 0.3, 30000, 0, 0.0}, kRoundTripQueue, false, now += 500ms);
    EXPECT_EQ(queued.Reason(), Reason::kInbound) << "a round trip may be the member's way to us";
    for (int i = 0; i < 2; ++i)
        queued.Reported(kCleanOfOurs, kNoQueue, false, now += 500ms);
    EXPECT_TRUE(queued.Paused()) << "the queue started the count again";
    queued.Reported({true, 0.0, 0.05, 30000, 20000, 0.2}, OneWayQueue(), false, now += 500ms);
    EXPECT_EQ(queued.Reason(), Reason::kQueue) << "the receiver's own measure is our way's";
}

}  // namespace
}  // namespace velqo::test
