/*
 * Turns one memory status block into stored percentages and byte counts. Both percentage getters
 * run the virtual query first and then return the stored field, so a failed query repeats the
 * previous figure. The size getters don't query: they show 0 until a query has succeeded.
 */
#include "hostprobe/memory_usage.h"

#include "hostprobe/usage_math.h"

namespace velqo {

MemoryUsage::~MemoryUsage() = default;

std::uint32_t MemoryUsage::GetPhysicalMemoryUsagePercent()
{
    QueryGlobalMemoryStatus();
    return physical_memory_usage_percent_;
}

std::uint32_t MemoryUsage::GetVirtualMemoryUsagePercent()
{
    QueryGlobalMemoryStatus();
    return virtual_memory_usage_percent_;
}

double MemoryUsage::ByteToKb(double bytes)
{
    return bytes / 1024.0;
}

double MemoryUsage::ByteToMb(double bytes)
{
    return bytes / 1024.0 / 1024.0;
}

bool MemoryUsageWinImpl::QueryGlobalMemoryStatus()
{
    if (!GlobalMemoryStatusEx(&status_))
        return false;
    set_physical_memory_usage_percent(status_.dwMemoryLoad);
    std::uint32_t virtual_percent = 0;
    // Virtual load is measured against the page file total, as limit minus available; if either
    // total is zero, 0 is stored.
    if (status_.ullTotalVirtual != 0 && status_.ullTotalPageFile != 0) {
        double limit = static_cast<double>(status_.ullTotalPageFile);
        double used = limit - static_cast<double>(status_.ullAvailPageFile);
        virtual_percent = static_cast<std::uint32_t>(GetPercentage(used, limit));
    }
    set_virtual_memory_usage_percent(virtual_percent);
    set_total_physical_memory(static_cast<double>(status_.ullTotalPhys));
    set_available_physical_memory(static_cast<double>(status_.ullAvailPhys));
    set_virtual_memory(static_cast<double>(status_.ullTotalPageFile));
    return true;
}

}  // namespace velqo
