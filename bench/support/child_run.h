#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace bench {

// A program run to its end: wall time, peak resident memory, and whether it
// exited with 0.
struct ChildOutcome {
    double seconds = 0;
    double peak_mib = 0;
    bool ok = false;
};

// Runs command (its program looked up in PATH) through GNU time and waits
// for it. The peak is the command's alone: a child forked straight from the
// benchmark would count the benchmark's own memory at the fork.
ChildOutcome RunChild(const std::vector<std::string>& command);

// Runs command once per iteration of state, timed by hand (the benchmark
// must use manual time) with its peak as a counter; arrived() checks the
// transfer after each run. A failed run or check marks the benchmark failed
// with failure and ends it. Every run is appended to runs.
void MeasureChildRuns(benchmark::State& state, const std::vector<std::string>& command,
                      const std::function<bool()>& arrived, const char* failure,
                      std::vector<ChildOutcome>* runs);

// The run with the highest peak; ok is false when there are none.
ChildOutcome HighestPeak(const std::vector<ChildOutcome>& runs);

}  // namespace bench
