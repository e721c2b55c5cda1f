/*
 * Turns the text of proc/stat and proc/meminfo into processor time totals and a memory status
 * block. GetSystemTimes reads the file and hands its text to ParseSystemTimes, which works in
 * plain 64-bit integers; the totals are split into FileTime halves only once the parse has
 * succeeded. GlobalMemoryStatusEx fills a local block and copies it out as its last step. Both
 * therefore leave the caller's outputs untouched when they return false.
 */
#include "hostprobe/system_status.h"

#include "platform/wmi/decimal_text.h"
#include "platform/wmi/linux_memory_rows.h"
#include "platform/wmi/system_files.h"

#include <unistd.h>

#include <limits>
#include <sstream>
#include <vector>

namespace velqo {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    // Compares against kMax - b because a + b could already have wrapped: a = kMax - 1 with b = 2
    // gives kMax, not 0.
    return a > kMax - b ? kMax : a + b;
}

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b)
{
    // The b != 0 test protects the division; a zero b falls through to a * b, which is 0.
    return b != 0 && a > kMax / b ? kMax : a * b;
}

// The process's own mapped size from proc/self/status, in bytes.
std::uint64_t OwnVirtualSize()
{
    std::optional<std::string> status = wmi::files::Read("proc/self/status");
    if (!status)
        return 0;
    auto pairs = wmi::ParseColonPairs(*status);
    auto found = pairs.find("VmSize");
    // VmSize is given in kB, hence the 1024. A missing entry counts as 0 bytes, like an unreadable
    // file.
    return found == pairs.end() ? 0 : SaturatingMultiply(wmi::ParseUnsignedPrefix(found->second), 1024);
}

}  // namespace

std::uint64_t FileTimeValue(const FileTime& time)
{
    // The high half must be widened before the shift, since shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FileTime MakeFileTime(std::uint64_t value)
{
    FileTime time;
    time.dwLowDateTime = static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<std::uint32_t>(value >> 32);
    return time;
}

bool ParseSystemTimes(const std::string& stat_text, long ticks_per_second, std::uint64_t* idle,
                      std::uint64_t* kernel, std::uint64_t* user)
{
    // The space after "cpu" keeps a per-processor line such as "cpu0" from matching, so the text
    // has to start with the line of totals.
    if (ticks_per_second <= 0 || !wmi::StartsWith(stat_text, "cpu "))
        return false;
    // The newline's index counts from the start of the text, so the 4 skipped characters come off
    // the length. Without a newline the length is still huge and substr takes the rest.
    std::istringstream line(stat_text.substr(4, stat_text.find('\n') - 4));
    // user nice system idle iowait irq softirq steal (guest times are inside user)
    std::vector<std::uint64_t> ticks;
    std::string field;
    // Stopping at eight fields keeps the guest columns out, which would otherwise be counted
    // twice.
    while (ticks.size() < 8 && line >> field)
        ticks.push_back(wmi::ParseUnsignedPrefix(field));
    // Idle is the fourth column, so fewer than four give no usable totals; later columns may be
    // absent and count as 0.
    if (ticks.size() < 4)
        return false;
    ticks.resize(8, 0);
    // At 100 ticks per second one tick is 100000 units. A clock faster than 10000000 ticks per
    // second would divide to 0, so the lambda below then uses 1.
    std::uint64_t per_tick = 10000000 / static_cast<std::uint64_t>(ticks_per_second);
    auto time = [&](std::uint64_t count) { return SaturatingMultiply(count, per_tick ? per_tick : 1); };
    std::uint64_t idle_ticks = SaturatingAdd(ticks[3], ticks[4]);
    std::uint64_t busy_kernel =
        SaturatingAdd(SaturatingAdd(ticks[2], ticks[5]), SaturatingAdd(ticks[6], ticks[7]));
    *idle = time(idle_ticks);
    *kernel = time(SaturatingAdd(busy_kernel, idle_ticks));
    *user = time(SaturatingAdd(ticks[0], ticks[1]));
    return true;
}

bool GetSystemTimes(FileTime* idle, FileTime* kernel, FileTime* user)
{
    std::optional<std::string> text = wmi::files::Read("proc/stat");
    std::uint64_t idle_time = 0, kernel_time = 0, user_time = 0;
    if (!text || !ParseSystemTimes(*text, ::sysconf(_SC_CLK_TCK), &idle_time, &kernel_time, &user_time))
        return false;
    *idle = MakeFileTime(idle_time);
    *kernel = MakeFileTime(kernel_time);
    *user = MakeFileTime(user_time);
    return true;
}

bool GlobalMemoryStatusEx(MemoryStatusEx* status)
{
    std::optional<std::string> text = wmi::files::Read("proc/meminfo");
    if (!status || !text)
        return false;
    wmi::MemInfo memory = wmi::ParseMemInfo(*text);
    // Also keeps the division below from having a zero divisor.
    if (memory.total_kb == 0)
        return false;
    MemoryStatusEx block;
    block.ullTotalPhys = memory.total_kb * 1024;
    block.ullAvailPhys = memory.available_kb * 1024;
    double used_share =
        static_cast<double>(memory.total_kb - memory.available_kb) / static_cast<double>(memory.total_kb);
    // The cast truncates: 3 of 8 GiB in use is 37.5 and is stored as 37.
    block.dwMemoryLoad = static_cast<std::uint32_t>(used_share * 100.0);
    block.ullTotalPageFile = SaturatingAdd(block.ullTotalPhys, memory.swap_total_kb * 1024);
    block.ullAvailPageFile = SaturatingAdd(block.ullAvailPhys, memory.swap_free_kb * 1024);
    // 128 TiB for a 64-bit process, 2 GiB for a 32-bit one; fixed sizes, not measured ones.
    block.ullTotalVirtual = sizeof(void*) == 8 ? (std::uint64_t{1} << 47) : (std::uint64_t{1} << 31);
    std::uint64_t used = OwnVirtualSize();
    // Stops at 0 where the unsigned subtraction would wrap.
    block.ullAvailVirtual = used < block.ullTotalVirtual ? block.ullTotalVirtual - used : 0;
    *status = block;
    return true;
}

}  // namespace velqo
