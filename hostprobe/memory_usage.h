#pragma once

#include "hostprobe/system_status.h"

#include <cstdint>

namespace velqo {

// The machine's memory load; the figures of the newest successful query.
class MemoryUsage {
public:
    virtual ~MemoryUsage();
    // Refreshes the figures; false leaves the previous ones.
    virtual bool QueryGlobalMemoryStatus() = 0;

    // Query, then the stored percentage (the previous one if it failed).
    std::uint32_t GetPhysicalMemoryUsagePercent();
    std::uint32_t GetVirtualMemoryUsagePercent();
    // Bytes, as stored by the last successful query.
    double GetTotalPhysicalMemorySize() const { return total_physical_memory_; }
    double GetAvailablePhysicalMemorySize() const { return available_physical_memory_; }
    double GetVirtualMemorySize() const { return virtual_memory_; }

    static double ByteToKb(double bytes);
    static double ByteToMb(double bytes);

protected:
    void set_physical_memory_usage_percent(std::uint32_t percent)
    {
        physical_memory_usage_percent_ = percent;
    }
    void set_virtual_memory_usage_percent(std::uint32_t percent) { virtual_memory_usage_percent_ = percent; }
    void set_total_physical_memory(double bytes) { total_physical_memory_ = bytes; }
    void set_available_physical_memory(double bytes) { available_physical_memory_ = bytes; }
    void set_virtual_memory(double bytes) { virtual_memory_ = bytes; }

private:
    std::uint32_t physical_memory_usage_percent_ = 0;
    std::uint32_t virtual_memory_usage_percent_ = 0;
    double total_physical_memory_ = 0;
    double available_physical_memory_ = 0;
    double virtual_memory_ = 0;
};

// Figures from the memory status block.
class MemoryUsageWinImpl : public MemoryUsage {
public:
    bool QueryGlobalMemoryStatus() override;

private:
    MemoryStatusEx status_;
};

}  // namespace velqo
