#pragma once
// Reporters that print the usual console table and keep the time of every
// repetition, so a benchmark program can print ours / baseline after the run
// as the median of several repetitions together with their spread.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using NamePairs = std::vector<std::pair<std::string, std::string>>;

// How often each benchmark runs unless it sets its own count or the command
// line gives --benchmark_repetitions.
inline constexpr int kDefaultRepetitions = 5;

// benchmark::Initialize with this project's defaults: every benchmark runs
// `repetitions` times and the repetitions of all benchmarks are interleaved
// at random, so a change of machine load meets ours and the baseline alike.
// Flags on the command line win over these defaults. What the program
// starts after this (brokers, devservers, clients) ends with it, as what a
// test starts does (ProcessGroupGuard). Call before starting any process.
void Initialize(int* argc, char** argv, int repetitions = kDefaultRepetitions);

// The middle value (the mean of the two middle ones); 0 for none.
double Median(std::vector<double> values);

enum class Clock { kReal, kCpu };

// The repetitions of one benchmark: their median, fastest and slowest.
struct Timing {
    double median = 0;
    double low = 0;
    double high = 0;
    int repetitions = 0;
};

// Ours against a baseline: the ratio of the two medians, and the lowest and
// highest ratio of repetitions taken pairwise in the order they ran.
struct Ratio {
    double median = 0;
    double low = 0;
    double high = 0;
    int pairs = 0;
    bool valid() const { return pairs > 0 && median > 0; }
};

// The same of two lists of figures, one per repetition in the order they
// ran (a benchmark's own counters).
Ratio CompareRepetitions(const std::vector<double>& ours, const std::vector<double>& baseline);

// Keeps the time per iteration of every repetition by its full name
// (aggregate lines are left to the console; the medians are taken here).
class TimingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // The median time of the runs of that name; 0 when there was none.
    double Time(const std::string& name) const;
    // The same for the runs named prefix or prefix/...
    double TimeByPrefix(const std::string& prefix) const;

    Timing Stats(const std::string& name, Clock clock = Clock::kReal) const;
    Ratio Compare(const std::string& ours, const std::string& baseline, Clock clock = Clock::kReal) const;
    // Compare on the first names matching the two prefixes.
    Ratio CompareByPrefix(const std::string& ours, const std::string& baseline,
                          Clock clock = Clock::kReal) const;

    // "1.23 (1.20-1.31, 5 repetitions)".
    static std::string Describe(const Ratio& ratio);

protected:
    // Which runs are kept: measured repetitions unless a subclass says
    // otherwise.
    virtual bool Keeps(const Run& run) const;

private:
    struct Samples {
        std::vector<double> real;
        std::vector<double> cpu;
    };
    const Samples* Find(const std::string& name) const;
    const Samples* FindByPrefix(const std::string& prefix) const;
    static Ratio CompareSamples(const Samples* ours, const Samples* baseline, Clock clock);

    std::map<std::string, Samples> samples_;
};

// Pairs (ours, baseline) of name prefixes, printed under one heading:
// "ratio ours / <against> (time; below 1 is faster)".
class RatioReporter : public TimingReporter {
public:
    explicit RatioReporter(NamePairs pairs, std::string against = "baseline");

    void PrintRatios() const;
    void PrintRatios(const NamePairs& pairs, const std::string& against) const;

private:
    NamePairs pairs_;
    std::string against_;
};

// Pairs (measured, baseline) of full run names, one line "a / b = r" each.
class PairRatioReporter : public TimingReporter {
public:
    void PrintRatios(const NamePairs& pairs) const;
};

// Runs the registered benchmarks through a RatioReporter, then prints its
// ratios.
void RunWithRatios(NamePairs pairs, std::string against = "baseline");

// Pairs of name prefixes against one baseline, for a run with several.
struct RatioGroup {
    NamePairs pairs;
    std::string against;
};
// Runs the registered benchmarks once and prints the ratios of each group.
void RunWithRatios(const std::vector<RatioGroup>& groups);

// Runs a shell command once per iteration; a failing one ends the benchmark
// with the error text.
void RunCommandEachIteration(benchmark::State& state, const std::string& command, const char* error);

}  // namespace bench
