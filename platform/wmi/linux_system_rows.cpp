/*
 * Builds the rows for the computer, its base board, its BIOS and its operating system, with one
 * row per class even when sources are empty. The facts come from the DMI files in sysfs, from
 * proc, from os-release and from the C library's time and uname calls. Small readers fetch or
 * convert one fact each and use an empty string for a fact that is missing, and the row functions
 * put the results together. The date, offset and machine name helpers are also open to other
 * files.
 */
#include "platform/wmi/linux_system_rows.h"

#include "platform/wmi/decimal_text.h"
#include "platform/wmi/linux_memory_rows.h"
#include "platform/wmi/system_files.h"
#include "platform/wmi/user_name.h"

#include <sys/utsname.h>

#include <cstdio>

namespace velqo {
namespace wmi {

namespace {

// By default the kernel lets only root read product_uuid and the serial number files, so those
// columns depend on the user the process runs as.
std::string Dmi(const char* name)
{
    return files::ReadLine(std::string("sys/class/dmi/id/") + name);
}

std::string HostName()
{
    return files::ReadLine("proc/sys/kernel/hostname");
}

// Names such as x86_64, aarch64 and ppc64le carry the digits; s390x is 64-bit without them and has
// to be named.
bool Is64BitMachine(const std::string& machine)
{
    return machine.find("64") != std::string::npos || StartsWith(machine, "s390x");
}

std::string SystemType(const std::string& machine)
{
    if (machine == "x86_64")
        return "x64-based PC";
    // Matches i386 to i686: four characters, an i, any third character, then 86.
    if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86")
        return "X86-based PC";
    if (machine == "aarch64")
        return "ARM64-based PC";
    if (StartsWith(machine, "arm"))
        return "ARM-based PC";
    // Other machines keep their own name, as in "riscv64-based PC". An unknown machine stays empty
    // so that the text is not a bare suffix.
    return machine.empty() ? std::string() : machine + "-based PC";
}

// DMI dates are mm/dd/yyyy.
std::string DmiDateToCim(const std::string& date)
{
    unsigned month = 0, day = 0, year = 0;
    // All three numbers must be read, and a month above 12 or a day above 31 rejects the date.
    // "03/14/2018" becomes "20180314000000.000000+000", midnight with a zero offset.
    if (std::sscanf(date.c_str(), "%2u/%2u/%4u", &month, &day, &year) != 3 || month > 12 || day > 31)
        return std::string();
    char text[64];
    std::snprintf(text, sizeof text, "%04u%02u%02u000000.000000+000", year, month, day);
    return text;
}

std::string OsRelease(const char* key)
{
    std::optional<std::string> text = files::Read("etc/os-release");
    // The second file is used only when the first cannot be read, not when the first lacks the
    // key.
    if (!text)
        text = files::Read("usr/lib/os-release");
    if (!text)
        return std::string();
    auto pairs = ParseAssignments(*text);
    auto found = pairs.find(key);
    return found == pairs.end() ? std::string() : found->second;
}

std::string BootTime()
{
    std::optional<std::string> stat = files::Read("proc/stat");
    if (!stat)
        return std::string();
    // The newline in the pattern ties btime to the start of a line. The 7 below is the length of
    // the pattern, and 24 characters are enough for any 64-bit decimal number.
    size_t at = stat->find("\nbtime ");
    if (at == std::string::npos)
        return std::string();
    std::int64_t seconds = ParseDecimalPrefix(stat->substr(at + 7, 24));
    return seconds > 0 ? CimDateTime(static_cast<std::time_t>(seconds)) : std::string();
}

// Memory figures are only given when meminfo could be read.
std::string KilobytesText(const MemInfo& memory, std::uint64_t kilobytes)
{
    // A total of zero marks meminfo as unread. With a known total, a free figure of 0 is still
    // reported as "0".
    return memory.total_kb ? std::to_string(kilobytes) : std::string();
}

}  // namespace

// The moment matters because the offset moves with daylight saving time. tm_gmtoff is in seconds
// east of UTC, so 19800 gives 330.
int LocalUtcOffsetMinutes(std::time_t when)
{
    std::tm local{};
    if (!::localtime_r(&when, &local))
        return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

// Local time followed by the offset from UTC in minutes: 09:26:53 on 14 March 2024, one hour east
// of UTC, gives "20240314092653.000000+060".
std::string CimDateTime(std::time_t when)
{
    std::tm local{};
    if (!::localtime_r(&when, &local))
        return std::string();
    int offset = static_cast<int>(local.tm_gmtoff / 60);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0. The sign is written apart from the magnitude so
    // that the offset keeps three digits: -60 becomes "-060".
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.000000%c%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', offset < 0 ? -offset : offset);
    return text;
}

// This is the architecture the running kernel reports, which can be narrower than what the
// processor supports. It is empty when uname fails.
std::string MachineName()
{
    struct utsname names {};
    if (::uname(&names) != 0)
        return std::string();
    return names.machine;
}

std::vector<Row> ComputerSystemProductRows()
{
    Row row;
    row.Set(L"Name", TextValue(Dmi("product_name")));
    row.Set(L"UUID", TextValue(Dmi("product_uuid")));
    row.Set(L"Vendor", TextValue(Dmi("sys_vendor")));
    row.Set(L"Version", TextValue(Dmi("product_version")));
    row.Set(L"IdentifyingNumber", TextValue(Dmi("product_serial")));
    return {row};
}

std::vector<Row> ComputerSystemRows()
{
    MemInfo memory = ReadMemInfo();
    std::string domain = files::ReadLine("proc/sys/kernel/domainname");
    // The kernel shows "(none)" when no domain is set, and that must not appear as a workgroup
    // name.
    if (domain == "(none)")
        domain.clear();
    Row row;
    row.Set(L"CurrentTimeZone",
            Variant::Int16(static_cast<std::int16_t>(LocalUtcOffsetMinutes(std::time(nullptr)))));
    row.Set(L"Manufacturer", TextValue(Dmi("sys_vendor")));
    row.Set(L"Model", TextValue(Dmi("product_name")));
    row.Set(L"SystemType", TextValue(SystemType(MachineName())));
    // This column is in bytes, while the memory columns of the operating system row are in KB:
    // 16777216 KB becomes "17179869184".
    row.Set(L"TotalPhysicalMemory",
            TextValue(memory.total_kb ? std::to_string(memory.total_kb * 1024) : std::string()));
    row.Set(L"UserName", TextValue(CurrentUserName()));
    row.Set(L"Workgroup", TextValue(domain));
    row.Set(L"Name", TextValue(HostName()));
    return {row};
}

std::vector<Row> BaseBoardRows()
{
    Row row;
    row.Set(L"Name", Variant::String(L"Base Board"));
    row.Set(L"Caption", Variant::String(L"Base Board"));
    row.Set(L"Description", Variant::String(L"Base Board"));
    row.Set(L"Manufacturer", TextValue(Dmi("board_vendor")));
    row.Set(L"Product", TextValue(Dmi("board_name")));
    row.Set(L"SerialNumber", TextValue(Dmi("board_serial")));
    row.Set(L"Version", TextValue(Dmi("board_version")));
    row.Set(L"Tag", TextValue(Dmi("board_asset_tag")));
    return {row};
}

std::vector<Row> BiosRows()
{
    std::string version = Dmi("bios_version");
    Row row;
    row.Set(L"Name", TextValue(version));
    row.Set(L"Manufacturer", TextValue(Dmi("bios_vendor")));
    // The column is left unset without a version, which avoids an array holding one empty string.
    if (!version.empty())
        row.Set(L"BIOSVersion", Variant::StringArray({Widen(version)}));
    row.Set(L"ReleaseDate", TextValue(DmiDateToCim(Dmi("bios_date"))));
    row.Set(L"Version", TextValue(version));
    row.Set(L"SMBIOSBIOSVersion", TextValue(version));
    row.Set(L"SerialNumber", TextValue(Dmi("product_serial")));
    return {row};
}

std::vector<Row> OperatingSystemRows()
{
    constexpr std::int16_t kLinuxOsType = 36;
    std::string machine = MachineName();
    std::string caption = OsRelease("PRETTY_NAME");
    if (caption.empty())
        caption = OsRelease("NAME");
    MemInfo memory = ReadMemInfo();
    // Read once, so that the time zone and the local time in the row belong to the same moment.
    std::time_t now = std::time(nullptr);
    Row row;
    // The build number is the kernel release, while Version further down is the distribution's
    // VERSION_ID.
    row.Set(L"BuildNumber", TextValue(files::ReadLine("proc/sys/kernel/osrelease")));
    row.Set(L"Caption", TextValue(caption));
    row.Set(L"CSName", TextValue(HostName()));
    row.Set(L"CurrentTimeZone", Variant::Int16(static_cast<std::int16_t>(LocalUtcOffsetMinutes(now))));
    row.Set(L"FreePhysicalMemory", TextValue(KilobytesText(memory, memory.available_kb)));
    // Virtual memory is counted as physical plus swap: 8000000 KB available and 2000000 KB of free
    // swap give 10000000.
    row.Set(L"FreeVirtualMemory",
            TextValue(KilobytesText(memory, memory.available_kb + memory.swap_free_kb)));
    row.Set(L"LastBootUpTime", TextValue(BootTime()));
    row.Set(L"LocalDateTime", TextValue(CimDateTime(now)));
    row.Set(L"Manufacturer", TextValue(OsRelease("NAME")));
    row.Set(L"Name", TextValue(caption));
    // An unknown machine leaves the column empty, since the 64-bit test would otherwise report it
    // as 32-bit.
    row.Set(L"OSArchitecture", TextValue(machine.empty()           ? std::string()
                                         : Is64BitMachine(machine) ? "64-bit"
                                                                   : "32-bit"));
    row.Set(L"OSType", Variant::UInt16(kLinuxOsType));
    row.Set(L"Primary", Variant::Bool(true));
    row.Set(L"Status", Variant::String(L"OK"));
    row.Set(L"TotalVirtualMemorySize",
            TextValue(KilobytesText(memory, memory.total_kb + memory.swap_total_kb)));
    row.Set(L"TotalVisibleMemorySize", TextValue(KilobytesText(memory, memory.total_kb)));
    row.Set(L"Version", TextValue(OsRelease("VERSION_ID")));
    return {row};
}

}  // namespace wmi
}  // namespace velqo
