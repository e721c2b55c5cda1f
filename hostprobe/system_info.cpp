/*
 * Answers separate questions about the host: operating system name, processor time totals, disk
 * space, memory and USB serial numbers. For disk space, each mount table line is resolved to a
 * kernel block device name, devices already counted are skipped, and the sizes are added as whole
 * megabytes with clamping. The disk figures add to the caller's values, while the processor and
 * memory figures overwrite them.
 */
#include "hostprobe/system_info.h"

#include "hostprobe/computer_proxy.h"
#include "hostprobe/system_status.h"
#include "hostprobe/usb_device_id.h"
#include "hostprobe/wmi_client_wrapper_factory.h"
#include "platform/wmi/row_source.h"
#include "platform/wmi/system_files.h"

#include <sys/statvfs.h>

#include <limits>
#include <memory>
#include <set>
#include <sstream>

namespace velqo {

namespace {

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();

bool IsOctal(const std::string& digits)
{
    return digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos;
}

// Mount table fields escape blanks and backslashes as \ooo.
std::string DecodeMountField(const std::string& field)
{
    std::string decoded;
    for (size_t i = 0; i < field.size(); ++i) {
        // "/mnt/my\040disk" becomes "/mnt/my disk", as octal 040 is 32, a blank. The bound ensures
        // that three characters follow; a backslash without three octal digits is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field.substr(i + 1, 3))) {
            decoded.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8)));
            i += 3;
        } else {
            decoded.push_back(field[i]);
        }
    }
    return decoded;
}

std::string LastElement(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel's name of a mount source that is a fixed disk (or a partition
// of one); "" for anything else.
std::string FixedDiskDevice(const std::string& source)
{
    if (!wmi::StartsWith(source, "/dev/"))
        return std::string();                                   // network and virtual file systems
    std::string name = wmi::files::LinkName(source.substr(1));  // /dev/mapper/x → ../dm-0
    // A plain node such as /dev/sda1 that yields no link name is known by its last path element,
    // sda1.
    if (name.empty())
        name = LastElement(source);
    // Matched as prefixes, so loop0 and sr0 are both left out.
    for (const char* skipped : {"loop", "sr", "ram", "zram"}) {
        if (wmi::StartsWith(name, skipped))
            return std::string();
    }
    std::string entry = "sys/class/block/" + name;
    if (!wmi::files::Exists(entry))
        return std::string();
    std::string disk = name;
    // The removable flag belongs to the whole disk, so for a partition the parent directory in the
    // link target supplies the disk name: sda for sda1.
    if (wmi::files::Exists(entry + "/partition")) {
        std::string target = wmi::files::LinkTarget(entry);  // .../block/sda/sda1
        size_t slash = target.rfind('/');
        disk = slash == std::string::npos ? std::string() : LastElement(target.substr(0, slash));
    }
    if (disk.empty() || wmi::files::ReadLine("sys/block/" + disk + "/removable") == "1")
        return std::string();
    // Returns the partition and not its disk, so sda1 and sda2 are counted separately, while two
    // mounts of sda1 share one name.
    return name;
}

std::int64_t AddClamped(std::int64_t total, std::uint64_t addition)
{
    // Checked before the cast, which could otherwise turn a huge value negative. The next test
    // subtracts from the limit because total + add might itself overflow.
    if (addition > static_cast<std::uint64_t>(kLargest))
        return kLargest;
    std::int64_t add = static_cast<std::int64_t>(addition);
    return total > kLargest - add ? kLargest : total + add;
}

}  // namespace

void AddDriveMegabytes(std::uint64_t available_bytes, std::uint64_t total_bytes, std::int64_t& free,
                       std::int64_t& total)
{
    // Shifting by 20 divides by 1048576 and rounds down for each drive: 1572864 bytes count as 1.
    total = AddClamped(total, total_bytes >> 20);
    free = AddClamped(free, available_bytes >> 20);
}

std::wstring SystemInfo::GetOperatingSystemName()
{
    auto factory = std::make_unique<os::WmiClientWrapperExFactory>();
    std::wstring name;
    {
        // The proxy gets a raw pointer to the factory, so the factory must outlive it; the inner
        // block ends the proxy first.
        os::ComputerProxy proxy(factory.get());
        if (!proxy.Initialize())
            return name;
        std::vector<os::OperatingSystem> systems;
        proxy.GetOperatingSystem(systems);
        // Just the first system reported is used; with none the name stays empty.
        if (!systems.empty())
            name = systems[0].Caption + systems[0].OSArchitecture + L" " + systems[0].CSDVersion;
    }
    return name;
}

void SystemInfo::GetSystemCpuTimeInfo(std::int64_t& idle, std::int64_t& kernel, std::int64_t& user)
{
    FileTime idle_time, kernel_time, user_time;
    GetSystemTimes(&idle_time, &kernel_time, &user_time);  // failure leaves zeros
    idle = static_cast<std::int64_t>(FileTimeValue(idle_time));
    kernel = static_cast<std::int64_t>(FileTimeValue(kernel_time));
    user = static_cast<std::int64_t>(FileTimeValue(user_time));
}

void SystemInfo::GetSystemDiskInfo(std::int64_t& free, std::int64_t& total)
{
    std::optional<std::string> mounts = wmi::files::Read("proc/self/mounts");
    // Without a mount table the caller's counters stay unchanged, so they must be initialised
    // beforehand.
    if (!mounts)
        return;
    std::set<std::string> counted;
    std::istringstream lines(*mounts);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string source, mount_point;
        if (!(fields >> source >> mount_point))
            continue;
        std::string device = FixedDiskDevice(DecodeMountField(source));
        if (device.empty() || counted.count(device))
            continue;
        struct statvfs info {};
        if (::statvfs(wmi::RootedPath(DecodeMountField(mount_point)).c_str(), &info) != 0)
            continue;
        // Recorded only after statvfs succeeded, so a mount point that can't be queried doesn't
        // keep another mount of the same device from being counted.
        counted.insert(device);
        // Block counts are in fragment units, with the block size as fallback when that is zero:
        // 262144 blocks of 4096 bytes add 1024 megabytes.
        std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
        AddDriveMegabytes(static_cast<std::uint64_t>(info.f_bavail) * unit,
                          static_cast<std::uint64_t>(info.f_blocks) * unit, free, total);
    }
}

void SystemInfo::GetSystemRamInfo(std::int64_t& used, std::int64_t& total)
{
    MemoryStatusEx status;
    if (!GlobalMemoryStatusEx(&status)) {
        used = 0;
        total = 0;
        return;
    }
    // Both figures are bytes, unlike the megabytes of the disk query.
    total = static_cast<std::int64_t>(status.ullTotalPhys);
    used = static_cast<std::int64_t>(status.ullTotalPhys - status.ullAvailPhys);
}

void SystemInfo::GetUDiskSerialNumber(std::vector<std::wstring>& serials)
{
    UsbDeviceId ids;
    // The lookup is given one fixed vendor and product ID.
    ids.GetSerialNumbers(L"VID_058F&PID_6387", serials);
}

}  // namespace velqo
