// The peers' reports on what we send, as each rate update takes them in.
#include "platform/rtcsdk/rate/fresh_reports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>

namespace velqo::test {
namespace {

using namespace rtcsdk;

constexpr double kNeverStill = HUGE_VAL;

SendReport Report(double round_trip_s, uint64_t mark, RateTime peer_at, double lost = 0, double queue_s = 0,
                  int64_t received_bps = 0)
{
    SendReport report;
    report.reported = true;
    report.round_trip_s = round_trip_s;
    report.round_trip_mark = mark;
    report.peer_fraction_lost = lost;
    report.queue_delay_s = queue_s;
    report.received_bps = received_bps;
    report.peer_report_at = peer_at;
    return report;
}

// A peer's own report and a receiver report's round trip count once each:
// read again, the peer's count says nothing, and the round trip is left
// unknown, marked unchanged.
TEST(FreshReports, EachReportCountsOnce)
{
    const RateTime at = RateTime{} + std::chrono::hours(1);
    FreshReports fresh;
    const std::map<uint32_t, SendReport> first{{7, Report(0.3, 1, at, 0.2, 0.15, 90000)}};
    const RateReport read = fresh.Worst("video", first, kNeverStill);
    EXPECT_TRUE(read.reported);
    EXPECT_DOUBLE_EQ(read.round_trip_s, 0.3);
    EXPECT_DOUBLE_EQ(read.fraction_lost, 0.2);
    EXPECT_DOUBLE_EQ(read.queue_delay_s, 0.15);
    EXPECT_EQ(read.received_bps, 90000);
    EXPECT_FALSE(read.round_trip_unchanged);

    const RateReport again = fresh.Worst("video", first, kNeverStill);
    EXPECT_TRUE(again.reported) << "the link still reports";
    EXPECT_EQ(again.round_trip_s, 0) << "a round trip read before is a queue perhaps long gone";
    EXPECT_TRUE(again.round_trip_unchanged);
    EXPECT_EQ(again.fraction_lost, 0);
    EXPECT_EQ(again.queue_delay_s, 0);
    EXPECT_EQ(again.received_bps, 0) << "nothing says the way is clear";

    // The other kind keeps its own marks.
    EXPECT_DOUBLE_EQ(fresh.Worst("audio", first, kNeverStill).round_trip_s, 0.3);
    // Forgotten (a new call), the same report is fresh again.
    fresh.Forget();
    EXPECT_DOUBLE_EQ(fresh.Worst("video", first, kNeverStill).fraction_lost, 0.2);
}

// Of several peers the worst counts: the most loss, queue and round trip,
// the least that got through; a peer without a report yet counts nothing.
TEST(FreshReports, TheWorstOfThePeersCounts)
{
    const RateTime at = RateTime{} + std::chrono::hours(1);
    FreshReports fresh;
    SendReport silent;
    silent.round_trip_s = 5;
    silent.round_trip_mark = 9;
    const std::map<uint32_t, SendReport> reports{{1, Report(0.1, 1, at, 0.05, 0.3, 300000)},
                                                 {2, Report(0.4, 1, at, 0.1, 0.05, 120000)},
                                                 {3, Report(0.2, 1, at, 0.0, 0.0, 0)},
                                                 {4, silent}};
    const RateReport read = fresh.Worst("video", reports, kNeverStill);
    EXPECT_DOUBLE_EQ(read.round_trip_s, 0.4);
    EXPECT_DOUBLE_EQ(read.fraction_lost, 0.1);
    EXPECT_DOUBLE_EQ(read.queue_delay_s, 0.3);
    EXPECT_EQ(read.received_bps, 120000) << "the least that got through, unknown ones left out";
}

// A round trip longer than the time since the process stood still was
// timed across the stop (its control packet left before it): not read,
// and not marked unchanged either.
TEST(FreshReports, ARoundTripTimedAcrossAStopIsNotRead)
{
    const RateTime at = RateTime{} + std::chrono::hours(1);
    FreshReports fresh;
    const RateReport read = fresh.Worst("video", {{7, Report(2.5, 1, at)}}, 1.0);
    EXPECT_TRUE(read.reported);
    EXPECT_EQ(read.round_trip_s, 0);
    EXPECT_FALSE(read.round_trip_unchanged);
    EXPECT_DOUBLE_EQ(fresh.Worst("video", {{7, Report(0.2, 2, at)}}, 1.5).round_trip_s, 0.2);
}

}  // namespace
}  // namespace velqo::test
