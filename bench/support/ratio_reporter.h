#pragma once
// Reporters that print the usual console table and keep each run's time, so
// a benchmark program can print ours / baseline after the run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using NamePairs = std::vector<std::pair<std::string, std::string>>;

// Keeps the adjusted real time of every run by its full name.
class TimingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // The time of the run of that name; 0 when there was none.
    double Time(const std::string& name) const;
    // The time of the run named prefix or prefix/...; 0 when there was none.
    double TimeByPrefix(const std::string& prefix) const;

protected:
    // Which runs are kept: all of them unless a subclass says otherwise.
    virtual bool Keeps(const Run& run) const;

private:
    std::map<std::string, double> times_;
};

// Pairs (ours, baseline) of name prefixes, printed under one heading:
// "ratio ours / <against> (time; below 1 is faster)".
class RatioReporter : public TimingReporter {
public:
    explicit RatioReporter(NamePairs pairs, std::string against = "baseline");

    void PrintRatios() const;

private:
    NamePairs pairs_;
    std::string against_;
};

// Pairs (measured, baseline) of full run names, one line "a / b = r" each;
// only measured iteration runs count.
class PairRatioReporter : public TimingReporter {
public:
    void PrintRatios(const NamePairs& pairs) const;

protected:
    bool Keeps(const Run& run) const override;
};

// Runs the registered benchmarks through a RatioReporter, then prints its
// ratios.
void RunWithRatios(NamePairs pairs, std::string against = "baseline");

// Runs a shell command once per iteration; a failing one ends the benchmark
// with the error text.
void RunCommandEachIteration(benchmark::State& state, const std::string& command, const char* error);

}  // namespace bench
