/*
 * Checks the machine facts that SystemInfo gathers: system name, CPU times, memory, disk space and
 * USB serial numbers. The name test feeds records through a fixed row source, while the others
 * build proc and sys files in a fixture tree and make it the root. The calls treat their arguments
 * differently, and the starting values are chosen to show it: memory figures are overwritten, disk
 * figures are added, and serial numbers are appended.
 */
#include "hostprobe/hostprobe.h"
#include "hostprobe/system_info.h"
#include "hostprobe/usb_device_id.h"
#include "platform/wmi/debug_output.h"
#include "platform/wmi/linux_row_source.h"
#include "platform/wmi/row_source.h"
#include "tests/hostprobe/fixture_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/statvfs.h>

namespace velqo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wmi::Row;
using wmi::Variant;

TEST(SystemInfoTest, OperatingSystemNameJoinsCaptionArchitectureAndServicePack)
{
    auto source = std::make_shared<wmi::FixedRowSource>();
    wmi::ScopedRowSource installed(source);
    wmi::ScopedDebugOutputCapture debug;
    SystemInfo info;
    // A class without rows is an ordinary empty answer: the name is empty and nothing is reported.
    // Only the failed query further down leaves a message.
    source->AddClass(L"Win32_OperatingSystem");
    EXPECT_EQ(info.GetOperatingSystemName(), L"");  // no record

    source->AddRow(L"Win32_OperatingSystem", Row{{L"Caption", Variant::String(L"Debian GNU/Linux 12")},
                                                 {L"OSArchitecture", Variant::String(L"64-bit")}});
    // Caption and architecture are joined with nothing between them. The row has no service pack,
    // so the name ends with the space that follows the architecture.
    EXPECT_EQ(info.GetOperatingSystemName(), L"Debian GNU/Linux 1264-bit ");
    source->FailClass(L"Win32_OperatingSystem", wmi::kFailed);
    EXPECT_EQ(info.GetOperatingSystemName(), L"");
    EXPECT_THAT(debug.Messages(), ElementsAre(L"Query for OperatingSystem failed. Error code = 0x80041001"));
}

TEST(SystemInfoTest, CpuTimesAndMemoryFromTheFixture)
{
    test::FixtureTree tree("system_info");
    wmi::ScopedRoot root(tree.Root());
    SystemInfo info;
    // Starting at 5 shows that a failed reading sets both figures to zero instead of leaving them
    // alone.
    std::int64_t used = 5, total = 5;
    info.GetSystemRamInfo(used, total);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(total, 0);

    // User and idle ticks are equal and the other columns zero, so all three times must match.
    // They need more than 32 bits, so losing the high half would show.
    tree.Write("proc/stat", "cpu  6000000000 0 0 6000000000 0 0 0 0 0 0\n");
    tree.Write("proc/meminfo", "MemTotal: 4000 kB\nMemAvailable: 1000 kB\n");
    std::int64_t idle = 0, kernel = 0, user = 0;
    info.GetSystemCpuTimeInfo(idle, kernel, user);
    EXPECT_GT(idle, std::int64_t{1} << 32);
    EXPECT_EQ(kernel, idle);
    EXPECT_EQ(user, idle);
    info.GetSystemRamInfo(used, total);
    EXPECT_EQ(total, 4000 * 1024);
    EXPECT_EQ(used, 3000 * 1024);
}

TEST(SystemInfoTest, DriveSpaceIsAddedInWholeMegabytes)
{
    std::int64_t free = 100, total = 200;
    AddDriveMegabytes(512ull << 20, 1024ull << 20, free, total);
    EXPECT_EQ(free, 612);
    EXPECT_EQ(total, 1224);
    // Bytes are shifted right by 20, so one byte short of a MiB counts as 0. The largest total
    // gives 2^44 - 1 without overflowing.
    AddDriveMegabytes((1ull << 20) - 1, UINT64_MAX, free, total);
    EXPECT_EQ(free, 612);  // less than a MiB adds nothing
    EXPECT_EQ(total, 1224 + static_cast<std::int64_t>(UINT64_MAX >> 20));
    // Adding 2^20 MiB to a sum one below the limit would overflow, so the sum stops at INT64_MAX.
    total = INT64_MAX - 1;
    AddDriveMegabytes(0, 1ull << 40, free, total);
    EXPECT_EQ(total, INT64_MAX);
}

TEST(SystemInfoTest, OnlyFixedDisksCountAndEachOnce)
{
    test::FixtureTree tree("drives");
    tree.Write("proc/self/mounts",
               "/dev/sda1 / ext4 rw 0 0\n"
               "/dev/sda1 /home\\040bind ext4 rw 0 0\n"  // the same partition again
               "/dev/sdb1 /media/stick vfat rw 0 0\n"    // removable
               "/dev/loop0 /snap/core squashfs ro 0 0\n"
               "server:/export /net nfs rw 0 0\n"
               "tmpfs /run tmpfs rw 0 0\n"
               "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
               "broken line\n");
    // As in sysfs, the link leads to a partition folder inside its disk's folder. The removable
    // flag exists only for the whole disk, so the partition has to be traced to its parent before
    // the flag can be read.
    tree.Link("sys/class/block/sda1", "../../devices/pci0000:00/ata1/block/sda/sda1");
    tree.Write("sys/devices/pci0000:00/ata1/block/sda/sda1/partition", "1\n");
    tree.Write("sys/block/sda/removable", "0\n");
    tree.Link("sys/class/block/sdb1", "../../devices/usb1/block/sdb/sdb1");
    tree.Write("sys/devices/usb1/block/sdb/sdb1/partition", "1\n");
    tree.Write("sys/block/sdb/removable", "1\n");
    // The other mount points exist too, so a mount is left out by the rules and not because its
    // folder is missing.
    for (const char* folder : {"home bind", "media/stick", "snap/core", "net", "run", "media/cdrom"})
        tree.Folder(folder);
    wmi::ScopedRoot root(tree.Root());

    struct statvfs space {};
    ASSERT_EQ(statvfs(tree.Root().c_str(), &space), 0);
    // Block counts are in units of f_frsize; f_bsize stands in when that is zero.
    std::uint64_t unit = space.f_frsize ? space.f_frsize : space.f_bsize;
    std::int64_t free = 1, total = 2;
    SystemInfo info;
    info.GetSystemDiskInfo(free, total);
    // Free space may move while the test runs: allow a little drift.
    EXPECT_NEAR(static_cast<double>(free), 1.0 + static_cast<double>((space.f_bavail * unit) >> 20), 64.0);
    // The size does not drift, so it is compared exactly. Counting the bind mount as well would
    // add the same partition a second time.
    EXPECT_EQ(total, 2 + static_cast<std::int64_t>((space.f_blocks * unit) >> 20));
}

TEST(UsbDeviceIdTest, SerialsOfTheFilteredModel)
{
    std::wstring model, serial;
    EXPECT_TRUE(UsbDeviceId::SplitDeviceId(L"USB\\VID_058F&PID_6387\\A1B2", &model, &serial));
    EXPECT_EQ(model, L"VID_058F&PID_6387");
    EXPECT_EQ(serial, L"A1B2");
    // An id needs exactly three parts with a serial that is not empty: a missing part, a trailing
    // backslash and a fourth part are all refused.
    for (const wchar_t* bad : {L"", L"USB", L"USB\\VID_058F&PID_6387", L"USB\\VID_058F&PID_6387\\",
                               L"USB\\VID_058F&PID_6387\\A\\B"})
        EXPECT_FALSE(UsbDeviceId::SplitDeviceId(bad, &model, &serial)) << bad;

    test::FixtureTree tree("usb");
    // Values end in a newline, as in sysfs, and the expected serials show that it is trimmed. A
    // null serial_text leaves the serial file out.
    auto device = [&](const std::string& name, const char* vendor, const char* product,
                      const char* serial_text) {
        tree.Write("sys/bus/usb/devices/" + name + "/idVendor", std::string(vendor) + "\n");
        tree.Write("sys/bus/usb/devices/" + name + "/idProduct", std::string(product) + "\n");
        if (serial_text)
            tree.Write("sys/bus/usb/devices/" + name + "/serial", std::string(serial_text) + "\n");
    };
    device("1-1", "058f", "6387", "STICK-1");
    device("1-2", "058f", "6387", nullptr);  // no serial: its bus path stands in
    device("1-3", "0781", "5567", "OTHER");
    // The vendor is written in capitals here and must match all the same.
    device("2-1", "058F", "6387", "STICK-2");
    tree.Write("sys/bus/usb/devices/1-1:1.0/idVendor", "058f\n");  // an interface
    wmi::ScopedRowSource installed(std::make_shared<wmi::LinuxRowSource>());
    wmi::ScopedRoot root(tree.Root());

    std::vector<std::wstring> serials{L"earlier"};
    SystemInfo().GetUDiskSerialNumber(serials);
    EXPECT_THAT(serials, ElementsAre(L"earlier", L"STICK-1", L"1-2", L"STICK-2"));

    std::vector<std::wstring> none;
    // A model that matches no device is not an error; the vector just stays empty.
    UsbDeviceId().GetSerialNumbers(L"VID_FFFF&PID_0000", none);
    EXPECT_THAT(none, IsEmpty());
}

TEST(UsbDeviceIdTest, NoHubsLeaveTheVectorAlone)
{
    test::FixtureTree tree("no_usb");
    wmi::ScopedRowSource installed(std::make_shared<wmi::LinuxRowSource>());
    wmi::ScopedRoot root(tree.Root());
    std::vector<std::wstring> serials{L"kept"};
    SystemInfo().GetUDiskSerialNumber(serials);
    EXPECT_THAT(serials, ElementsAre(L"kept"));
    // The marker sits in the global namespace, like the other libraries' markers.
    ::Hostprobe marker;
    ::Hostprobe copy = marker;
    (void)copy;
}

}  // namespace
}  // namespace velqo
