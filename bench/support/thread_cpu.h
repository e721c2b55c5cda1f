// Where a process's processor time goes, thread by thread.
#pragma once

#include <map>
#include <string>

namespace bench {

// CPU time (user and system) of a process's threads in seconds ("self" for
// this one, else a pid), the threads of one name together ("nicesrc3:src"
// counts as "nicesrc:src").
std::map<std::string, double> CpuSecondsByThread(const std::string& process = "self");
// With MIROLAN_BENCH_THREADS set, prints where the CPU between two readings
// went, in ms per second of the window.
void PrintThreadCpu(const std::string& what, const std::map<std::string, double>& before,
                    const std::map<std::string, double>& after, double window_s);

}  // namespace bench
