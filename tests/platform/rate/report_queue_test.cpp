// The queue on our way as our own reports tell it.
#include "platform/rtcsdk/rate/report_queue.h"

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

using namespace rtcsdk;

// {reported, lost, round trip s, sent b/s, received b/s, queueing delay s}
RateReport RoundTrip(double round_trip_s)
{
    return {true, 0.0, round_trip_s, 0, 0, 0.0};
}

RateReport OneWay(double queue_s)
{
    return {true, 0.0, 0.0, 0, 100000, queue_s};
}

// Each row reads one report after a shortest round trip of 50 ms.
TEST(ReportQueue, ReadsAQueueFromTheReceiversMeasureOrAGrownRoundTrip)
{
    struct Case {
        const char* what;
        RateReport report;
        bool queueing;
        bool long_queue;
        bool lost;
    };
    // clang-format off
    const Case cases[] = {
        {"a round trip 0.14 s past the shortest",  RoundTrip(0.19),  false, false, false},
        {"a round trip 0.16 s past the shortest",  RoundTrip(0.21),  true,  false, false},
        {"one way 0.09 s",                         OneWay(0.09),     false, false, false},
        {"one way 0.11 s",                         OneWay(0.11),     true,  false, false},
        {"one way 0.39 s",                         OneWay(0.39),     true,  false, false},
        {"one way 0.41 s",                         OneWay(0.41),     true,  true,  false},
        {"one way 0.46 s",                         OneWay(0.46),     true,  true,  true},
        {"a round trip 0.79 s past",               RoundTrip(0.84),  true,  false, false},
        {"a round trip 0.81 s past",               RoundTrip(0.86),  true,  true,  false},
        {"a round trip 0.92 s past: 0.46 one way", RoundTrip(0.97),  true,  true,  true},
    };
    // clang-format on
    for (const Case& c : cases) {
        ReportQueue queue;
        queue.Read(queue.Ours(RoundTrip(0.05), true));
        const ReportQueue::Reading reading = queue.Read(queue.Ours(c.report, true));
        EXPECT_EQ(reading.queueing, c.queueing) << c.what;
        EXPECT_EQ(reading.long_queue, c.long_queue) << c.what;
        EXPECT_EQ(reading.lost, c.lost) << c.what;
    }
}

// A round trip crosses both ways: what the sound coming in queued since the
// last update is the way back's, and where the round trip may be the
// member's way alone it does not count at all.
TEST(ReportQueue, TheWayBacksShareOfTheRoundTripIsNotOurs)
{
    ReportQueue queue;
    queue.Ours(RoundTrip(0.05), true);
    queue.WatchedWayIn(0.30);
    queue.WatchedWayIn(0.25);
    queue.WatchedWayIn(-1);  // no sound came: nothing known
    EXPECT_DOUBLE_EQ(queue.Ours(RoundTrip(0.40), true).round_trip_s, 0.15) << "less the least of the way in";
    EXPECT_DOUBLE_EQ(queue.Ours(RoundTrip(0.40), true).round_trip_s, 0.40) << "taken once, at one update";
    queue.WatchedWayIn(0.50);
    EXPECT_DOUBLE_EQ(queue.Ours(RoundTrip(0.40), true).round_trip_s, 0.05) << "never under the shortest";
    EXPECT_DOUBLE_EQ(queue.Ours(RoundTrip(0.40), false).round_trip_s, 0.0) << "not ours";
}

// Steep: longer than at the update before by 0.2 s, a measure against a
// measure only.
TEST(ReportQueue, AQueueIsSteepOnlyAgainstTheMeasureBefore)
{
    ReportQueue queue;
    EXPECT_FALSE(queue.Read(OneWay(0.3)).steep) << "nothing before";
    EXPECT_FALSE(queue.Read(OneWay(0.49)).steep) << "0.19 s longer";
    EXPECT_TRUE(queue.Read(OneWay(0.70)).steep) << "0.21 s longer";
    RateReport unchanged{true, 0.0, 0.0, 0, 0, 0.0};
    unchanged.round_trip_unchanged = true;
    EXPECT_FALSE(queue.Read(unchanged).steep);
    EXPECT_TRUE(queue.Read(OneWay(0.95)).steep) << "an unchanged round trip keeps the last measure";
    queue.Read({true, 0.0, 0.0, 0, 0, 0.0});
    EXPECT_FALSE(queue.Read(OneWay(0.95)).steep) << "an unmeasured interval leaves nothing to grow from";
}

}  // namespace
}  // namespace velqo::test
