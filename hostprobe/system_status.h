#pragma once

#include <cstdint>
#include <string>

namespace velqo {

// A count of 100-nanosecond intervals in two 32-bit halves.
struct FileTime {
    std::uint32_t dwLowDateTime = 0;
    std::uint32_t dwHighDateTime = 0;
};

std::uint64_t FileTimeValue(const FileTime& time);
FileTime MakeFileTime(std::uint64_t value);

// The machine's processor time totals, read from proc/stat below the
// inventory root and mapped so that kernel includes idle as on the home
// system: idle = idle + iowait, kernel = system + irq + softirq + steal +
// idle + iowait, user = user + nice. False when the file or its "cpu" line
// cannot be read.
bool GetSystemTimes(FileTime* idle, FileTime* kernel, FileTime* user);
// The same from the text of a stat file, with the clock's ticks per second.
bool ParseSystemTimes(const std::string& stat_text, long ticks_per_second, std::uint64_t* idle,
                      std::uint64_t* kernel, std::uint64_t* user);

// The memory figures of the home system's memory status block, in bytes;
// the page file is RAM plus swap (the commit limit), the virtual space is
// the process's address space.
struct MemoryStatusEx {
    std::uint32_t dwLength = 64;
    std::uint32_t dwMemoryLoad = 0;  // percent of physical memory in use
    std::uint64_t ullTotalPhys = 0;
    std::uint64_t ullAvailPhys = 0;
    std::uint64_t ullTotalPageFile = 0;
    std::uint64_t ullAvailPageFile = 0;
    std::uint64_t ullTotalVirtual = 0;
    std::uint64_t ullAvailVirtual = 0;
    std::uint64_t ullAvailExtendedVirtual = 0;
};

// Fills the block from proc/meminfo below the inventory root; false, with
// the block unchanged, when it cannot be read or reports no memory.
bool GlobalMemoryStatusEx(MemoryStatusEx* status);

}  // namespace velqo
