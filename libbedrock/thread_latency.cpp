#include "libbedrock/thread_latency.h"

#include <cstdint>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velqo {

namespace {

// The kernel's struct sched_attr (the C library has no wrapper).
struct SchedAttr {
    uint32_t size;
    uint32_t sched_policy;
    uint64_t sched_flags;
    int32_t sched_nice;
    uint32_t sched_priority;
    uint64_t sched_runtime;  // for the fair policies: the slice asked for
    uint64_t sched_deadline;
    uint64_t sched_period;
};

constexpr uint64_t kResetOnFork = 0x01;  // SCHED_FLAG_RESET_ON_FORK
// The shortest slice the kernel grants.
constexpr uint64_t kSliceNs = 100 * 1000;

}  // namespace

bool RequestShortSlice()
{
    SchedAttr attr{};
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof(attr), 0) != 0)
        return false;
    // Only the fair policies take a slice; policy, nice and flags stay.
    if (attr.sched_policy != SCHED_OTHER && attr.sched_policy != SCHED_BATCH)
        return false;
    attr.size = sizeof(attr);
    attr.sched_runtime = kSliceNs;
    // Threads it starts later get the usual slice.
    attr.sched_flags |= kResetOnFork;
    return syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
}

}  // namespace velqo
