/*
 * Reads how long each thread of a process has run from /proc and prints where that time went
 * between two readings. The caller takes CpuSecondsByThread before and after a window, measures
 * the window itself and hands all three to PrintThreadCpu, which subtracts the maps name by name.
 * The two functions share no state.
 */
#include "bench/support/thread_cpu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace bench {

std::map<std::string, double> CpuSecondsByThread(const std::string& process)
{
    std::map<std::string, double> seconds;
    std::error_code error;
    const std::filesystem::path tasks = std::filesystem::path("/proc") / process / "task";
    // With the error code passed in, a process that does not exist gives an empty map instead of
    // an exception.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream comm(task.path() / "comm");
        std::ifstream schedstat(task.path() / "schedstat");
        std::string name;
        unsigned long long run_ns = 0;
        // The scheduler's count is in ns; stat's ticks are too coarse for a second.
        if (!std::getline(comm, name) || !(schedstat >> run_ns))
            continue;
        name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }),
                   name.end());
        // Threads whose names differ only in digits meet here: src1 with 2000000000 ns and src2
        // with 1000000000 ns give src 3.0.
        seconds[name] += run_ns / 1e9;
    }
    return seconds;
}

void PrintThreadCpu(const std::string& what, const std::map<std::string, double>& before,
                    const std::map<std::string, double>& after, double window_s)
{
    if (!std::getenv("MIROLAN_BENCH_THREADS") || window_s <= 0)
        return;
    std::vector<std::pair<double, std::string>> used;
    for (const auto& [name, seconds] : after) {
        const auto earlier = before.find(name);
        // A name absent from the first reading counts from zero.
        const double spent = seconds - (earlier == before.end() ? 0 : earlier->second);
        // A name's sum can fall when one of its threads ended in between, so negative differences
        // are dropped along with idle threads.
        if (spent > 0)
            used.emplace_back(spent, name);
    }
    // Sorting through reverse iterators puts the largest share first.
    std::sort(used.rbegin(), used.rend());
    std::string line = what + " threads (ms per s):";
    // A tenth of a millisecond: the small threads of an idle client differ
    // by less than one.
    for (const auto& [spent, name] : used) {
        char figure[32];
        // 0.05 s spent in a window of 2 s prints as 25.0.
        std::snprintf(figure, sizeof figure, "%.1f", spent * 1e3 / window_s);
        line += " " + name + " " + figure;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace bench
