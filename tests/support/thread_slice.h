#pragma once

// The scheduling slice of a thread of this process, as the kernel reports
// it (Linux 6.12 and later); -1 where it reports none.

#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace velqo::test {

inline long long ThreadSliceNs(long tid = syscall(SYS_gettid))
{
    std::ifstream sched("/proc/self/task/" + std::to_string(tid) + "/sched");
    std::string line;
    while (std::getline(sched, line)) {
        if (line.rfind("se.slice", 0) == 0)
            return std::stoll(line.substr(line.find(':') + 1));
    }
    return -1;
}

}  // namespace velqo::test
