/*
 * Measures how full the file system holding the process's current directory is, by asking statvfs
 * on each call. Nothing is cached, so changing the working directory can change the answer. The
 * used figure is derived from the free one, so any rounding or failure in the first shows up in
 * the second.
 */
#include "hostprobe/disk_usage.h"

#include <sys/statvfs.h>

namespace velqo {

// The path "." is resolved at the time of the call, so the result belongs to whatever directory
// the process is in at that moment.
int DiskUsageWinImpl::GetDiskFreeSpacePercentage()
{
    struct statvfs info {};
    // The call must succeed before the fields mean anything, and a file system may report zero
    // blocks, as /proc does, which would make the division below meaningless.
    if (::statvfs(".", &info) != 0 || info.f_blocks == 0)
        return 0;
    // f_bavail leaves out blocks reserved for privileged users, so this can be lower than the raw
    // free space. Both counts use the same block unit, which cancels out. Converting to double
    // first matters, as integer division would give 0 for any partly used disk. With 337 of 1000
    // blocks available the value is 33.7 and the result 33.
    return static_cast<int>(static_cast<double>(info.f_bavail) / static_cast<double>(info.f_blocks) * 100.0);
}

// Because the free value is truncated, the used value is rounded up: 33.7 percent free is reported
// as 33, and this returns 67. Blocks reserved for privileged users count as used. When the file
// system cannot be queried the free value is 0 and this returns 100.
int DiskUsageWinImpl::GetDiskUsageSpacePercentage()
{
    return 100 - GetDiskFreeSpacePercentage();
}

}  // namespace velqo
