#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

// Single figures about this machine, without the inventory's records.
class SystemInfo {
public:
    // Caption, architecture and service pack of the operating system
    // ("Debian GNU/Linux 12 (bookworm)64-bit "); "" when unknown.
    std::wstring GetOperatingSystemName();
    // Processor time totals in 100-nanosecond units (kernel includes idle).
    void GetSystemCpuTimeInfo(std::int64_t& idle, std::int64_t& kernel, std::int64_t& user);
    // Adds the available and total space of the fixed disks, in MiB. Each
    // disk counts once however often it is mounted; removable, loop,
    // optical and network file systems do not count.
    void GetSystemDiskInfo(std::int64_t& free, std::int64_t& total);
    // Physical memory in use and in all, in bytes; both 0 when unknown.
    void GetSystemRamInfo(std::int64_t& used, std::int64_t& total);
    // Serial numbers of the connected flash disks of the one known model.
    void GetUDiskSerialNumber(std::vector<std::wstring>& serials);
};

// Adds byte counts to MiB totals (whole MiB, truncated), clamping at the
// largest value.
void AddDriveMegabytes(std::uint64_t available_bytes, std::uint64_t total_bytes, std::int64_t& free,
                       std::int64_t& total);

}  // namespace velqo
