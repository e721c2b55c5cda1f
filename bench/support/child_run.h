#pragma once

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

}  // namespace bench
