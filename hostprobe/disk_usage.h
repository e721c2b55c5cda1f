#pragma once

namespace velqo {

// Space on the disk of the current folder.
class DiskUsage {
public:
    virtual ~DiskUsage() = default;  // owners delete through this type
    virtual int GetDiskFreeSpacePercentage() = 0;
    virtual int GetDiskUsageSpacePercentage() = 0;
};

class DiskUsageWinImpl : public DiskUsage {
public:
    // Space available to this user ÷ total × 100, truncated; 0 when the
    // file system cannot be asked.
    int GetDiskFreeSpacePercentage() override;
    // 100 minus the free percentage.
    int GetDiskUsageSpacePercentage() override;
};

}  // namespace velqo
