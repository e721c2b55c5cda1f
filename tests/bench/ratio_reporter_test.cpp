#include "bench/support/ratio_reporter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using BenchRun = benchmark::BenchmarkReporter::Run;

BenchRun Repetition(const std::string& name, double real_ns, double cpu_ns)
{
    BenchRun run;
    const size_t slash = name.find('/');
    run.run_name.function_name = name.substr(0, slash);
    if (slash != std::string::npos)
        run.run_name.args = name.substr(slash + 1);
    run.iterations = 1;
    run.time_unit = benchmark::kNanosecond;
    run.real_accumulated_time = real_ns * 1e-9;
    run.cpu_accumulated_time = cpu_ns * 1e-9;
    return run;
}

class QuietReporter : public bench::TimingReporter {
public:
    QuietReporter() { SetOutputStream(&out_); }
    void Feed(const std::vector<BenchRun>& runs)
    {
        for (const BenchRun& run : runs)
            ReportRuns({run});
    }

private:
    std::ostringstream out_;
};

TEST(RatioReporter, RatioOfMediansWithTheSpreadOfPairedRepetitions)
{
    QuietReporter reporter;
    // Interleaved as a run with random interleaving would report them.
    reporter.Feed({Repetition("Ours", 10, 1), Repetition("Base", 10, 2), Repetition("Ours", 30, 1),
                   Repetition("Base", 10, 2), Repetition("Base", 10, 2), Repetition("Ours", 20, 1)});

    const bench::Timing ours = reporter.Stats("Ours");
    EXPECT_DOUBLE_EQ(ours.median, 20);
    EXPECT_DOUBLE_EQ(ours.low, 10);
    EXPECT_DOUBLE_EQ(ours.high, 30);
    EXPECT_EQ(ours.repetitions, 3);
    EXPECT_DOUBLE_EQ(reporter.Time("Ours"), 20);

    const bench::Ratio real = reporter.Compare("Ours", "Base");
    ASSERT_TRUE(real.valid());
    EXPECT_DOUBLE_EQ(real.median, 2.0);
    EXPECT_DOUBLE_EQ(real.low, 1.0);
    EXPECT_DOUBLE_EQ(real.high, 3.0);
    EXPECT_EQ(real.pairs, 3);
    EXPECT_EQ(bench::TimingReporter::Describe(real), "2.00 (1.00-3.00, 3 repetitions)");

    const bench::Ratio cpu = reporter.Compare("Ours", "Base", bench::Clock::kCpu);
    EXPECT_DOUBLE_EQ(cpu.median, 0.5);
}

TEST(RatioReporter, EvenCountsAggregatesErrorsAndPrefixes)
{
    QuietReporter reporter;
    BenchRun aggregate = Repetition("A/iterations:3/real_time", 1000, 1000);
    aggregate.run_type = BenchRun::RT_Aggregate;
    aggregate.aggregate_name = "median";
    BenchRun failed = Repetition("A/iterations:3/real_time", 5000, 5000);
    failed.error_occurred = true;
    reporter.Feed({Repetition("A/iterations:3/real_time", 4, 4), Repetition("A/iterations:3/real_time", 8, 8),
                   aggregate, failed, Repetition("AB", 100, 100), Repetition("B", 2, 2),
                   Repetition("B", 2, 2)});

    EXPECT_DOUBLE_EQ(reporter.TimeByPrefix("A"), 6)
        << "the median of an even count is the mean of the middle two";
    EXPECT_EQ(reporter.Stats("A/iterations:3/real_time").repetitions, 2)
        << "aggregates and failed runs are left out";
    const bench::Ratio ratio = reporter.CompareByPrefix("A", "B");
    EXPECT_DOUBLE_EQ(ratio.median, 3);
    EXPECT_DOUBLE_EQ(ratio.low, 2);
    EXPECT_DOUBLE_EQ(ratio.high, 4);
    EXPECT_FALSE(reporter.CompareByPrefix("A", "missing").valid());
    EXPECT_DOUBLE_EQ(reporter.Time("missing"), 0);
}

TEST(RatioReporter, InitializeLeavesTheProgramItsOwnArguments)
{
    std::string program = "bench", flag = "--benchmark_repetitions=2", own = "--own", more = "x";
    char* argv[] = {program.data(), flag.data(), own.data(), more.data(), nullptr};
    int argc = 4;
    bench::Initialize(&argc, argv);
    ASSERT_EQ(argc, 3);
    EXPECT_STREQ(argv[0], "bench");
    EXPECT_STREQ(argv[1], "--own");
    EXPECT_STREQ(argv[2], "x");
    EXPECT_EQ(argv[3], nullptr);
}

}  // namespace
