#include "bench/support/ratio_reporter.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

void TimingReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (Keeps(run))
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
}

bool TimingReporter::Keeps(const Run&) const
{
    return true;
}

double TimingReporter::Time(const std::string& name) const
{
    const auto found = times_.find(name);
    return found == times_.end() ? 0.0 : found->second;
}

double TimingReporter::TimeByPrefix(const std::string& prefix) const
{
    for (const auto& [name, time] : times_)
        if (name == prefix || name.rfind(prefix + "/", 0) == 0)
            return time;
    return 0;
}

RatioReporter::RatioReporter(NamePairs pairs, std::string against)
    : pairs_(std::move(pairs)), against_(std::move(against))
{
}

void RatioReporter::PrintRatios() const
{
    std::printf("\nratio ours / %s (time; below 1 is faster)\n", against_.c_str());
    for (const auto& [ours, baseline] : pairs_) {
        const double a = TimeByPrefix(ours);
        const double b = TimeByPrefix(baseline);
        if (a > 0 && b > 0)
            std::printf("  %-24s %.2f\n", ours.c_str(), a / b);
    }
}

bool PairRatioReporter::Keeps(const Run& run) const
{
    return run.run_type == Run::RT_Iteration && run.iterations > 0;
}

void PairRatioReporter::PrintRatios(const NamePairs& pairs) const
{
    for (const auto& [measured, baseline] : pairs) {
        const double m = Time(measured);
        const double b = Time(baseline);
        if (m > 0 && b > 0)
            std::printf("%s / %s = %.2f\n", measured.c_str(), baseline.c_str(), m / b);
    }
}

void RunWithRatios(NamePairs pairs, std::string against)
{
    RatioReporter reporter(std::move(pairs), std::move(against));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
}

void RunCommandEachIteration(benchmark::State& state, const std::string& command, const char* error)
{
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError(error);
    }
}

}  // namespace bench
