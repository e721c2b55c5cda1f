// The machine's providers read through the client's reader: a fixture tree
// in place of /proc, /sys and /etc gives the records the client uploads.
#include "hostprobe/computer_proxy.h"
#include "hostprobe/wmi_client_wrapper_factory.h"
#include "platform/wmi/debug_output.h"
#include "platform/wmi/linux_memory_rows.h"
#include "platform/wmi/linux_network_rows.h"
#include "platform/wmi/linux_row_source.h"
#include "platform/wmi/row_source.h"
#include "platform/wmi/system_files.h"
#include "platform/wmi/user_name.h"
#include "tests/hostprobe/fixture_tree.h"
#include "tests/hostprobe/uploaded_inventory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace velqo::os {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds a 128-byte EDID block with just the parts the monitor record needs: the header, the
// maker's code and one descriptor holding the name. All other bytes stay zero.
std::string Edid(const std::string& name)
{
    std::string edid(128, '\0');
    const unsigned char header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    edid.replace(0, 8, reinterpret_cast<const char*>(header), 8);
    // The two bytes form 0x10AC, read as three 5-bit letters counted from A = 1: 4, 5 and 12 give
    // D, E and L.
    edid[8] = static_cast<char>(0x10);  // "DEL"
    edid[9] = static_cast<char>(0xAC);
    // The first descriptor starts at byte 54; its byte 3 holds the tag that marks the text as the
    // monitor's name.
    edid[54 + 3] = static_cast<char>(0xFC);
    std::string text = name + "\n";
    // Replaces as many bytes as it writes, so the block keeps its length. The descriptor has room
    // for 13 bytes from here, newline included; "DELL U2419H" uses 12.
    edid.replace(54 + 5, text.size(), text);
    return edid;
}

// Lays out one complete computer, with entries that must be left out next to those that must be
// found. The numbers expected in the first test are derived from these files, so a change here
// needs the matching change there.
void WriteMachine(const test::FixtureTree& tree)
{
    // Values end in a newline, as the kernel writes them, while the test expects the records
    // without it.
    tree.Write("sys/class/dmi/id/sys_vendor", "Velqo Labs\n");
    tree.Write("sys/class/dmi/id/product_name", "Studio 14\n");
    tree.Write("sys/class/dmi/id/product_version", "1.0\n");
    tree.Write("sys/class/dmi/id/board_vendor", "Velqo Labs\n");
    tree.Write("sys/class/dmi/id/board_name", "SB-14\n");
    tree.Write("sys/class/dmi/id/board_version", "A01\n");
    // product_uuid and board_serial are root-only on a real machine: absent here.
    tree.Write("etc/os-release",
               "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
               "VERSION_ID=\"12\"\n");
    tree.Write("proc/sys/kernel/hostname", "classroom-pc\n");
    tree.Write("proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    // MemFree is set far below MemAvailable so that the test can tell which of the two the free
    // memory is taken from.
    tree.Write("proc/meminfo",
               "MemTotal:       16384000 kB\nMemFree:  100 kB\nMemAvailable:    8192000 kB\n"
               "SwapTotal:       2097152 kB\nSwapFree:        1048576 kB\n");
    // One block shared by three logical processors. The same physical id in each makes them a
    // single package, and the core count of 2 differs from the three blocks so that the two
    // figures can't be confused.
    std::string cpu =
        "vendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 142\n"
        "model name\t: Velqo Core 5 8250U @ 1.60GHz\nstepping\t: 10\ncpu MHz\t\t: 1800.000\n"
        "physical id\t: 0\ncpu cores\t: 2\nflags\t\t: fpu lm sse\n\n";
    tree.Write("proc/cpuinfo",
               "processor\t: 0\n" + cpu + "processor\t: 1\n" + cpu + "processor\t: 2\n" + cpu);
    // The sizes carry different units on purpose: 256K is expected as 256 and 8M as 8192, both in
    // kilobytes.
    tree.Write("sys/devices/system/cpu/cpu0/cache/index2/level", "2\n");
    tree.Write("sys/devices/system/cpu/cpu0/cache/index2/size", "256K\n");
    tree.Write("sys/devices/system/cpu/cpu0/cache/index3/level", "3\n");
    tree.Write("sys/devices/system/cpu/cpu0/cache/index3/size", "8M\n");
    // This file counts in kHz, so 3400000 is expected as 3400 MHz, apart from the current speed of
    // 1800 MHz in cpuinfo.
    tree.Write("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3400000\n");

    tree.Write("sys/block/sda/size", "976773168\n");  // 465.76 GiB in 512-byte sectors
    tree.Write("sys/block/sda/removable", "0\n");
    tree.Write("sys/block/sda/queue/logical_block_size", "512\n");
    // The padding after the model is deliberate: the record must hold the name without it.
    tree.Write("sys/block/sda/device/model", "Velqo SSD 500  \n");
    tree.Write("sys/block/sda/device/vendor", "ATA\n");
    tree.Write("sys/block/sda/device/rev", "RVT0\n");
    // Each partition is a folder under its disk with a partition file in it; these two give the
    // expected count of 2.
    tree.Write("sys/block/sda/sda1/partition", "1\n");
    tree.Write("sys/block/sda/sda2/partition", "2\n");
    tree.Write("sys/block/loop0/size", "1000\n");  // no device: not a disk
    // sr0 has a device folder like sda, yet it must show up among the CD-ROM drives and not raise
    // the number of disks.
    tree.Write("sys/block/sr0/device/type", "5\n");
    tree.Write("sys/block/sr0/device/model", "DVD-RW DRW-24\n");
    tree.Write("sys/block/sr0/device/vendor", "ASUS\n");

    tree.Write("sys/class/drm/card0/device/vendor", "0x8086\n");
    tree.Write("sys/class/drm/card0/device/device", "0x3e92\n");
    // The target is not created in the tree, so the link dangles. The driver's name, i915, can
    // still be read from the last part of the link text.
    tree.Link("sys/class/drm/card0/device/driver", "../../../bus/pci/drivers/i915");
    tree.Write("sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    // One mode per line; the first, 1920x1080, is the one expected for both the card and the
    // monitor.
    tree.Write("sys/class/drm/card0-HDMI-A-1/modes", "1920x1080\n1280x720\n");
    tree.Write("sys/class/drm/card0-HDMI-A-1/edid", Edid("DELL U2419H"));
    tree.Write("sys/class/drm/card0-DP-1/status", "disconnected\n");
    // A plain file beside the card folders, which must not be counted as a card or a monitor.
    tree.Write("sys/class/drm/version", "drm 1.1.0\n");

    // A sound card takes two lines: the text after the dash on the first is expected as its name,
    // the whole second line without its indent as its description.
    tree.Write("proc/asound/cards",
               " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
               "                      HDA Intel PCH at 0xf7f10000 irq 33\n");

    // Writes one interface. Without hardware it has no device folder, speed or driver, which is
    // how docker0 differs from the two Ethernet ports.
    auto nic = [&](const std::string& name, const std::string& mac, bool hardware) {
        std::string base = "sys/class/net/" + name + "/";
        tree.Write(base + "address", mac + "\n");
        tree.Write(base + "type", "1\n");
        tree.Write(base + "flags", "0x1003\n");
        tree.Write(base + "operstate", "up\n");
        // The interfaces written here share this index, which does no harm while one adapter is
        // expected; the addressing test below gives each its own.
        tree.Write(base + "ifindex", "2\n");
        if (hardware) {
            tree.Write(base + "speed", "1000\n");
            tree.Write(base + "device/vendor", "0x8086\n");
            tree.Link(base + "device/driver", "../../../bus/pci/drivers/e1000e");
        }
    };
    nic("eth0", "00:1a:2b:3c:4d:5e", true);
    nic("eth1", "08:00:27:12:34:56", true);  // VirtualBox
    nic("docker0", "02:42:ac:11:00:01", false);
    // Loopback differs from the interfaces above in both its type and its all-zero address.
    tree.Write("sys/class/net/lo/type", "772\n");
    tree.Write("sys/class/net/lo/address", "00:00:00:00:00:00\n");

    tree.Write("sys/class/power_supply/BAT0/type", "Battery\n");
    tree.Write("sys/class/power_supply/BAT0/model_name", "DELL 5YRYV\n");
    tree.Write("sys/class/power_supply/BAT0/manufacturer", "SMP\n");
    // The kernel counts in microvolts and microwatt-hours; the record is expected in thousandths,
    // so 11400000 becomes 11400 and the full energy of 50000000 becomes 50000.
    tree.Write("sys/class/power_supply/BAT0/voltage_min_design", "11400000\n");
    tree.Write("sys/class/power_supply/BAT0/capacity", "87\n");
    tree.Write("sys/class/power_supply/BAT0/technology", "Li-ion\n");
    tree.Write("sys/class/power_supply/BAT0/energy_full", "50000000\n");
    tree.Write("sys/class/power_supply/AC/type", "Mains\n");
}

// Installs a LinuxRowSource and captures debug output for the length of each test. The tests
// choose the root themselves, so each can build its own tree.
class LinuxProvidersTest : public ::testing::Test {
protected:
    LinuxProvidersTest() : source_(std::make_shared<wmi::LinuxRowSource>()) {}

    wmi::ScopedRowSource source_;
    wmi::ScopedDebugOutputCapture debug_;
};

// Reads the machine of WriteMachine through ComputerProxy, one class after another. The size
// assertions come before any element is used, so a missing record ends the test instead of
// indexing an empty vector.
TEST_F(LinuxProvidersTest, AFixtureMachineGivesTheUploadedRecords)
{
    test::FixtureTree tree("machine");
    WriteMachine(tree);
    // Set before the proxy is created, so that its reads go to the tree and not to the computer
    // running the test.
    wmi::ScopedRoot root(tree.Root());
    WmiClientWrapperExFactory factory;
    ComputerProxy proxy(&factory);
    ASSERT_TRUE(proxy.Initialize());

    std::vector<ComputerSystemProduct> products;
    proxy.GetComputerSystemProduct(products);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].Name, L"Studio 14");
    EXPECT_EQ(products[0].Vendor, L"Velqo Labs");
    EXPECT_EQ(products[0].Version, L"1.0");
    // The tree has no product_uuid, and an unreadable file must leave its field empty without
    // losing the rest of the record.
    EXPECT_EQ(products[0].UUID, L"");

    std::vector<ComputerSystem> systems;
    proxy.GetComputerSystem(systems);
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_EQ(systems[0].Manufacturer, L"Velqo Labs");
    EXPECT_EQ(systems[0].Model, L"Studio 14");
    EXPECT_EQ(systems[0].Name, L"classroom-pc");
    // Given in bytes: 16384000 kB times 1024.
    EXPECT_EQ(systems[0].TotalPhysicalMemory, L"16777216000");
    // The user doesn't come from the tree but from the account running the test, so the expected
    // value is asked for at run time.
    EXPECT_EQ(systems[0].UserName, wmi::Widen(wmi::CurrentUserName()));

    std::vector<OperatingSystem> oses;
    proxy.GetOperatingSystem(oses);
    ASSERT_EQ(oses.size(), 1u);
    EXPECT_EQ(oses[0].Caption, L"Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(oses[0].Version, L"12");
    EXPECT_EQ(oses[0].BuildNumber, L"6.1.0-18-amd64");
    EXPECT_EQ(oses[0].CSName, L"classroom-pc");
    EXPECT_EQ(oses[0].OSType, 36);
    // Unlike the computer system's total, these four figures stay in kB.
    EXPECT_EQ(oses[0].TotalVisibleMemorySize, L"16384000");
    // Taken from MemAvailable, not from the 100 kB of MemFree.
    EXPECT_EQ(oses[0].FreePhysicalMemory, L"8192000");
    // Virtual memory is physical memory plus swap: 16384000 + 2097152 = 18481152 in total, and
    // 8192000 + 1048576 = 9240576 free.
    EXPECT_EQ(oses[0].TotalVirtualMemorySize, L"18481152");
    EXPECT_EQ(oses[0].FreeVirtualMemory, L"9240576");
    EXPECT_TRUE(oses[0].Primary);

    std::vector<Processor> processors;
    proxy.GetProcessor(processors);
    ASSERT_EQ(processors.size(), 1u);  // three logical processors of one package
    const Processor& cpu = processors[0];
    EXPECT_EQ(cpu.Name, L"Velqo Core 5 8250U @ 1.60GHz");
    EXPECT_EQ(cpu.Manufacturer, L"GenuineIntel");
    // Put together from the family, model and stepping lines of cpuinfo.
    EXPECT_EQ(cpu.Caption, L"Intel64 Family 6 Model 142 Stepping 10");
    EXPECT_EQ(cpu.DeviceID, L"CPU0");
    EXPECT_EQ(cpu.NumberOfCores, 2);
    EXPECT_EQ(cpu.NumberOfLogicalProcessors, 3);
    EXPECT_EQ(cpu.CurrentClockSpeed, 1800);
    EXPECT_EQ(cpu.MaxClockSpeed, 3400);
    EXPECT_EQ(cpu.L2CacheSize, 256);
    EXPECT_EQ(cpu.L3CacheSize, 8192);
    EXPECT_EQ(cpu.AddressWidth, 64);
    EXPECT_EQ(cpu.Level, 6);
    // Model in the high byte, stepping in the low one: 142 * 256 + 10 = 36362. That is above the
    // 16-bit signed limit of 32767, so the field holds -29174, and the cast gives the expected
    // side the same wrap.
    EXPECT_EQ(cpu.Revision, static_cast<std::int16_t>((142 << 8) | 10));

    std::vector<Baseboard> boards;
    proxy.GetBaseboard(boards);
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].Manufacturer, L"Velqo Labs");
    EXPECT_EQ(boards[0].Product, L"SB-14");
    EXPECT_EQ(boards[0].Version, L"A01");
    EXPECT_EQ(boards[0].SerialNumber, L"");

    std::vector<PhysicalMemory> modules;
    proxy.GetPhysicalMemory(modules);
    ASSERT_EQ(modules.size(), 1u);  // no firmware table: one module of MemTotal
    EXPECT_EQ(modules[0].Capacity, L"16777216000");
    // The same size as a number, next to the text form above; in MB it is 16777216000 / 1048576 =
    // 16000.
    EXPECT_EQ(modules[0].CapacityValue, 16777216000);
    EXPECT_DOUBLE_EQ(modules[0].CapacityMB, 16000.0);

    std::vector<DiskDrive> disks;
    proxy.GetDiskDrive(disks);
    ASSERT_EQ(disks.size(), 1u);
    const DiskDrive& disk = disks[0];
    EXPECT_EQ(disk.Model, L"Velqo SSD 500");
    EXPECT_EQ(disk.DeviceID, L"/dev/sda");
    // 976773168 sectors of 512 bytes each.
    EXPECT_EQ(disk.Size, L"500107862016");
    EXPECT_EQ(disk.SizeValue, 500107862016);
    // Whole gibibytes with the fraction cut off: 465.76 becomes 465, not 466.
    EXPECT_EQ(disk.SizeGB, 465);
    EXPECT_EQ(disk.Partitions, 2);
    EXPECT_EQ(disk.BytesPerSector, 512);
    EXPECT_EQ(disk.FirmwareRevision, L"RVT0");
    EXPECT_EQ(disk.MediaType, L"Fixed hard disk media");
    EXPECT_EQ(disk.TotalHeads, 255);
    // The geometry is nominal, with 255 heads and 63 sectors per track. One cylinder is 8225280
    // bytes, so the division gives 60801 whole cylinders and drops the rest.
    EXPECT_EQ(disk.TotalCylindersValue, 500107862016 / (255 * 63 * 512));
    // Counted from whole cylinders, 60801 * 16065 = 976768065, and so a little below the 976773168
    // sectors in the size file.
    EXPECT_EQ(disk.TotalSectorsValue, disk.TotalCylindersValue * 255 * 63);

    std::vector<VideoController> cards;
    proxy.GetVideoController(cards);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].AdapterCompatibility, L"Intel Corporation");
    // The vendor's name and the driver's, joined by a space; the tree offers no product name for
    // the card.
    EXPECT_EQ(cards[0].Name, L"Intel Corporation i915");
    EXPECT_EQ(cards[0].VideoModeDescription, L"1920 x 1080");

    std::vector<DesktopMonitor> monitors;
    proxy.GetDesktopMonitor(monitors);
    ASSERT_EQ(monitors.size(), 1u);  // the disconnected connector is no monitor
    // Name and maker come from the EDID block, the screen size from the first line of modes.
    EXPECT_EQ(monitors[0].Name, L"DELL U2419H");
    EXPECT_EQ(monitors[0].MonitorManufacturer, L"DEL");
    EXPECT_EQ(monitors[0].ScreenWidth, 1920);
    EXPECT_EQ(monitors[0].ScreenHeight, 1080);

    std::vector<CDROMDrive> drives;
    proxy.GetCDROMDrive(drives);
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].Name, L"DVD-RW DRW-24");
    EXPECT_EQ(drives[0].Manufacturer, L"ASUS");
    EXPECT_EQ(drives[0].Drive, L"/dev/sr0");

    std::vector<NetworkAdapter> adapters;
    proxy.GetNetworkAdapter(adapters);
    ASSERT_EQ(adapters.size(), 1u);  // VirtualBox prefix, no hardware and loopback left out
    const NetworkAdapter& nic = adapters[0];
    EXPECT_EQ(nic.NetConnectionID, L"eth0");
    // Written in lower case in the tree and expected in upper case.
    EXPECT_EQ(nic.MACAddress, L"00:1A:2B:3C:4D:5E");
    EXPECT_EQ(nic.Manufacturer, L"Intel Corporation");
    EXPECT_EQ(nic.ServiceName, L"e1000e");
    // The speed file counts in megabits per second, the record in bits: 1000 becomes 1000000000.
    EXPECT_EQ(nic.Speed, L"1000000000");
    EXPECT_EQ(nic.NetConnectionStatus, 2);
    EXPECT_TRUE(nic.NetEnabled);
    EXPECT_TRUE(nic.PhysicalAdapter);
    EXPECT_FALSE(nic.IsVirtual);

    std::vector<SoundDevice> sounds;
    proxy.GetSoundDevice(sounds);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].Name, L"HDA Intel PCH");
    EXPECT_EQ(sounds[0].Description, L"HDA Intel PCH at 0xf7f10000 irq 33");

    std::vector<Battery> batteries;
    proxy.GetBattery(batteries);
    ASSERT_EQ(batteries.size(), 1u);  // the mains supply is no battery
    EXPECT_EQ(batteries[0].Name, L"DELL 5YRYV");
    // Maker and model are joined without a separator, SMP followed by DELL 5YRYV.
    EXPECT_EQ(batteries[0].DeviceID, L"SMPDELL 5YRYV");
    EXPECT_FLOAT_EQ(batteries[0].DesignVoltage, 11400.0f);
    EXPECT_EQ(batteries[0].EstimatedChargeRemaining, 87);
    EXPECT_EQ(batteries[0].Chemistry, 6);
    EXPECT_EQ(batteries[0].FullChargeCapacity, 50000);
    // The battery's name for display is its DeviceID with the maker in front, not the Name field.
    EXPECT_EQ(ComputerProxy::GetBatteryName(batteries), L"SMPDELL 5YRYV");

    // Checked last so that it covers all the reads above, including those of files the tree
    // doesn't have.
    EXPECT_THAT(debug_.Messages(), IsEmpty());
}

// The tree holds no files at all, as if nothing could be read. Missing data must give empty fields
// or no records, and must not be reported as an error.
TEST_F(LinuxProvidersTest, AnEmptyMachineGivesEmptyFieldsAndNoErrorText)
{
    test::FixtureTree tree("bare");
    wmi::ScopedRoot root(tree.Root());
    WmiClientWrapperExFactory factory;
    ComputerProxy proxy(&factory);
    ASSERT_TRUE(proxy.Initialize());

    test::UploadedInventory found;
    found.ReadFrom(proxy);
    std::vector<Printer> printers;
    proxy.GetPrinterDevice(printers);

    // Classes that describe the computer as a whole still give one record with empty fields.
    ASSERT_EQ(found.products.size(), 1u);
    EXPECT_EQ(found.products[0].Name, L"");
    EXPECT_EQ(found.products[0].UUID, L"");
    ASSERT_EQ(found.systems.size(), 1u);
    EXPECT_EQ(found.systems[0].TotalPhysicalMemory, L"");
    EXPECT_EQ(found.systems[0].Manufacturer, L"");
    ASSERT_EQ(found.oses.size(), 1u);
    EXPECT_EQ(found.oses[0].Caption, L"");
    EXPECT_EQ(found.oses[0].FreePhysicalMemory, L"");
    ASSERT_EQ(found.boards.size(), 1u);
    EXPECT_EQ(found.boards[0].Product, L"");
    // Classes that list devices give no record at all. Memory belongs here too: without a MemTotal
    // there is no size from which to make up a module.
    for (size_t count : {found.processors.size(), found.modules.size(), found.disks.size(),
                         found.cards.size(), found.monitors.size(), found.drives.size(),
                         found.adapters.size(), found.sounds.size(), found.batteries.size(), printers.size()})
        EXPECT_EQ(count, 0u);
    EXPECT_THAT(debug_.Messages(), IsEmpty());
}

// Checks that configurations and adapters can be matched by index. What earns an interface a
// configuration is its MAC address: eth1 has no IP address and still gets one.
TEST_F(LinuxProvidersTest, EachInterfaceWithAnAddressHasItsConfigurationUnderItsAdaptersIndex)
{
    test::FixtureTree tree("addressing");
    auto nic = [&](const std::string& name, const std::string& mac, const std::string& index) {
        const std::string base = "sys/class/net/" + name + "/";
        tree.Write(base + "address", mac + "\n");
        tree.Write(base + "type", "1\n");
        tree.Write(base + "ifindex", index + "\n");
        tree.Link(base + "device/driver", "../../../bus/pci/drivers/e1000e");
    };
    nic("eth0", "00:1a:2b:3c:4d:5e", "2");
    nic("eth1", "00:1a:2b:3c:4d:5f", "3");
    tree.Write("sys/class/net/lo/type", "772\n");
    tree.Write("sys/class/net/lo/address", "00:00:00:00:00:00\n");
    tree.Write("sys/class/net/lo/ifindex", "1\n");
    wmi::ScopedRoot root(tree.Root());
    // Stands in for the addresses of the running system. Besides eth0 it lists lo, which must be
    // left out despite its address, and wlan9, which has no folder in the tree and must not
    // produce a configuration.
    wmi::ScopedInterfaceAddresses addresses(
        {{"eth0", {{"192.168.1.5", "255.255.255.0"}, {"fe80::21a:2bff:fe3c:4d5e", "64"}}},
         {"lo", {{"127.0.0.1", "255.0.0.0"}}},
         {"wlan9", {{"10.0.0.9", "255.0.0.0"}}}});
    WmiClientWrapperExFactory factory;
    ComputerProxy proxy(&factory);
    ASSERT_TRUE(proxy.Initialize());

    std::vector<NetworkAdapter> adapters;
    proxy.GetNetworkAdapter(adapters);
    std::vector<NetworkAdapterConfiguration> configurations;
    proxy.GetNetworkAdapterConfiguration(configurations);
    ASSERT_EQ(adapters.size(), 2u);
    ASSERT_EQ(configurations.size(), 2u);  // loopback has no MAC address
    // The adapter's DeviceID is the text of the same ifindex that the configuration holds as a
    // number; this ties the two records together.
    EXPECT_EQ(adapters[0].DeviceID, L"2");
    EXPECT_EQ(configurations[0].Index, 2);
    EXPECT_EQ(configurations[0].InterfaceIndex, 2);
    EXPECT_EQ(configurations[0].MACAddress, L"00:1A:2B:3C:4D:5E");
    EXPECT_EQ(configurations[0].Caption, L"e1000e");
    // The two lists run in parallel: each subnet belongs to the address at the same position. IPv4
    // has a mask there, IPv6 its prefix length.
    EXPECT_THAT(configurations[0].IPAddress, ElementsAre(L"192.168.1.5", L"fe80::21a:2bff:fe3c:4d5e"));
    EXPECT_THAT(configurations[0].IPSubnet, ElementsAre(L"255.255.255.0", L"64"));
    EXPECT_TRUE(configurations[0].IPEnabled);
    // eth1 is missing from the address table, so its lists are empty and it counts as not enabled
    // for IP.
    EXPECT_EQ(configurations[1].Index, 3);
    EXPECT_THAT(configurations[1].IPAddress, IsEmpty());
    EXPECT_FALSE(configurations[1].IPEnabled);
    EXPECT_THAT(debug_.Messages(), IsEmpty());
}

// Reads the real interfaces of the computer running the test, with no tree or replaced table. Only
// loopback has known values; for the others just the order is checked.
TEST(SystemInterfaceAddressesTest, ListsEachInterfacesAddressesIpv4First)
{
    const wmi::InterfaceAddressTable table = wmi::SystemInterfaceAddresses();
    // Asserted, because at() below would throw if the entry were missing.
    ASSERT_TRUE(table.count("lo"));  // every machine has loopback
    EXPECT_EQ(table.at("lo").front().address, "127.0.0.1");
    EXPECT_EQ(table.at("lo").front().subnet, "255.0.0.0");
    for (const auto& [name, addresses] : table) {
        bool seen_version6 = false;
        for (const wmi::InterfaceAddress& address : addresses) {
            // A colon occurs in the text of an IPv6 address but not in that of an IPv4 one.
            const bool version6 = address.address.find(':') != std::string::npos;
            // Fails on an IPv4 address that follows an IPv6 one: the order v4, v6, v4 is caught at
            // the third address.
            EXPECT_FALSE(seen_version6 && !version6) << name;
            seen_version6 = seen_version6 || version6;
        }
    }
}

// Separates an unknown class, which is an error, from a known class without rows, which is a
// success. The lower-case printer name also shows that case doesn't matter in class names.
TEST_F(LinuxProvidersTest, ClassesOutsideTheInventoryAreUnknown)
{
    std::vector<wmi::Row> rows;
    wmi::LinuxRowSource source;
    EXPECT_EQ(source.Query(L"Win32_Fan", {}, &rows), wmi::kInvalidClass);
    EXPECT_EQ(source.Query(L"win32_printer", {}, &rows), wmi::kOk);
    EXPECT_THAT(rows, IsEmpty());
}

// A firmware table with three memory devices (8 GiB by the extended size,
// 512 MiB, an empty slot) and the end marker.
std::string MemoryTable()
{
    // Builds one memory device: a fixed part addressed by offset, then its strings. Numbers wider
    // than a byte are stored low byte first.
    auto device = [](unsigned size, std::uint32_t extended, const char* locator) {
        std::string formatted(0x22, '\0');
        formatted[0] = 17;
        // The length of the fixed part. It must match the size of the buffer above, because a
        // reader looks for the strings right after it.
        formatted[1] = 0x22;
        formatted[0x08] = 72;  // total width
        formatted[0x0A] = 64;  // data width
        // The size in MiB. The value 0x7FFF says that the real size is in the extended field, and
        // 0 that the slot is empty.
        formatted[0x0C] = static_cast<char>(size & 0xFF);
        formatted[0x0D] = static_cast<char>(size >> 8);
        formatted[0x0E] = 9;     // form factor
        // Strings are referred to by number, counted from 1 in the order they are appended below;
        // 0 means that there is none.
        formatted[0x10] = 1;     // device locator: string 1
        formatted[0x11] = 2;     // bank locator: string 2
        formatted[0x12] = 0x18;  // DDR3
        // 1600 is 0x640, stored as 0x40 and then 0x06.
        formatted[0x15] = static_cast<char>(1600 & 0xFF);
        formatted[0x16] = static_cast<char>(1600 >> 8);
        formatted[0x17] = 3;  // manufacturer
        formatted[0x1A] = 0;  // no part number
        // Spreads the extended size over four bytes: 8192 is 0x2000 and becomes 00 20 00 00.
        for (int i = 0; i < 4; ++i)
            formatted[0x1C + i] = static_cast<char>((extended >> (8 * i)) & 0xFF);
        // Each string ends in a zero byte, and a second zero closes the set, hence the two after
        // the last one.
        return formatted + locator + std::string(1, '\0') + "BANK 0" + std::string(1, '\0') + "Velqo" +
               std::string(2, '\0');
    };
    // The explicit length of 4 is needed because the literal holds zero bytes, at which the string
    // would otherwise end. Two zeros follow as an empty string set.
    std::string other = std::string("\x04\x04\x00\x00", 4) + std::string(2, '\0');
    std::string end = std::string("\x7f\x04\x00\x00", 4) + std::string(2, '\0');
    // The order matters: a structure of another type comes first and must be stepped over, and a
    // valid 1024 MiB device follows the end marker and must not be read.
    return other + device(0x7FFF, 8192, "DIMM A") + device(512, 0, "DIMM B") + device(0, 0, "DIMM C") + end +
           device(0x400, 0, "after the end");
}

TEST(SmbiosMemoryTest, ModulesComeFromTheFirmwareTable)
{
    std::vector<wmi::Row> rows = wmi::ParseSmbiosMemoryDevices(MemoryTable());
    // Four devices are in the bytes, but the empty slot and the one after the end marker don't
    // count.
    ASSERT_EQ(rows.size(), 2u);
    wmi::Variant value;
    ASSERT_EQ(rows[0].Get(L"Capacity", &value), wmi::kOk);
    // 8192 MiB from the extended size, times 1048576.
    EXPECT_EQ(std::wstring(value.StringValue()), L"8589934592");
    rows[0].Get(L"DeviceLocator", &value);
    EXPECT_EQ(std::wstring(value.StringValue()), L"DIMM A");
    rows[0].Get(L"Manufacturer", &value);
    EXPECT_EQ(std::wstring(value.StringValue()), L"Velqo");
    rows[0].Get(L"Speed", &value);
    EXPECT_EQ(value.IntegerValue(), 1600);
    rows[0].Get(L"PartNumber", &value);
    // String number 0 gives a null value, not an empty text.
    EXPECT_TRUE(value.IsNull());
    rows[1].Get(L"Capacity", &value);
    EXPECT_EQ(std::wstring(value.StringValue()), L"536870912");

    // Truncated or garbled tables give what was whole before the damage.
    std::string table = MemoryTable();
    // The cuts fall before the first byte, inside the first header, inside the first device,
    // inside the header of the empty slot and just before the last byte. None may yield more than
    // the two real modules.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{10}, table.size() / 2, table.size() - 1})
        EXPECT_LE(wmi::ParseSmbiosMemoryDevices(table.substr(0, cut)).size(), 2u);
    std::string garbled = table;
    // The structure in front takes 6 bytes, so byte 7 is the length of the first memory device.
    // Reading can't go on past it, and no module came before it.
    garbled[7] = 2;  // a structure length below the header size
    EXPECT_THAT(wmi::ParseSmbiosMemoryDevices(garbled), IsEmpty());
}

// Both sources are present. The total of 100 kB in meminfo would make one tiny module, so two
// modules prove that the firmware table was preferred.
TEST(SmbiosMemoryTest, TheReaderUsesTheTableWhenItCanBeRead)
{
    test::FixtureTree tree("dmi_table");
    tree.Write("sys/firmware/dmi/tables/DMI", MemoryTable());
    tree.Write("proc/meminfo", "MemTotal: 100 kB\n");
    // This test doesn't use the fixture above, so it installs the row source itself.
    wmi::ScopedRowSource source(std::make_shared<wmi::LinuxRowSource>());
    wmi::ScopedRoot root(tree.Root());
    WmiClientWrapperExFactory factory;
    ComputerProxy proxy(&factory);
    ASSERT_TRUE(proxy.Initialize());
    std::vector<PhysicalMemory> modules;
    proxy.GetPhysicalMemory(modules);
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_DOUBLE_EQ(modules[0].CapacityGB, 8.0);
    EXPECT_EQ(modules[0].BankLabel, L"BANK 0");
    EXPECT_EQ(modules[0].TotalWidth, 72);
    // 0x18 in the table, passed on as the number 24.
    EXPECT_EQ(modules[0].MemoryType, 24);
    // 8 GiB and 512 MiB add up to 8.5.
    EXPECT_DOUBLE_EQ(ComputerProxy::GetPhysicalMemoryTotalSize(modules), 8.5);
}

}  // namespace
}  // namespace velqo::os
