#pragma once

#include "platform/wmi/row.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {
namespace wmi {

// The figures of proc/meminfo, in kB; all 0 when it cannot be read.
struct MemInfo {
    std::uint64_t total_kb = 0;
    std::uint64_t available_kb = 0;  // MemAvailable, or free + buffers + cached on old kernels
    std::uint64_t swap_total_kb = 0;
    std::uint64_t swap_free_kb = 0;
};
MemInfo ReadMemInfo();
MemInfo ParseMemInfo(const std::string& text);

// One row per installed memory module from the firmware's memory-device
// table (sys/firmware/dmi/tables/DMI, usually root-only); when that cannot
// be read, one module of the size the kernel reports (MemTotal).
std::vector<Row> PhysicalMemoryRows();

// The memory devices (type 17) of a raw firmware table; empty slots and
// malformed structures are skipped.
std::vector<Row> ParseSmbiosMemoryDevices(const std::string& table);

}  // namespace wmi
}  // namespace velqo
