// What a process holds in memory with every process below it.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ProcessMemory {
    std::string name;  // the process's command name
    long long pid = 0;
    double rss_mib = 0;  // resident
    double pss_mib = 0;  // proportional: shared pages divided among their sharers
};

// The process and every process below it, each with its memory; none when
// the process is gone.
std::vector<ProcessMemory> FamilyMemory(long long root);
// Their sum, named after the root.
ProcessMemory TotalMemory(const std::vector<ProcessMemory>& family);
// With MIROLAN_BENCH_PROCESSES set, prints each process of a family.
void PrintFamilyMemory(const std::string& what, const std::vector<ProcessMemory>& family);

}  // namespace bench
