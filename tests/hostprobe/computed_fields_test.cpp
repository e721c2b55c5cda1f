// Fields no property fills directly, the translations, and the physical-
// adapter reader's filter.
#include "hostprobe/wmi_client_wrapper.h"
#include "hostprobe/wmi_client_wrapper_ex.h"
#include "platform/wmi/debug_output.h"
#include "platform/wmi/row_source.h"
#include "tests/hostprobe/fixed_rows_fixture.h"
#include "tests/hostprobe/fixture_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace velqo::os {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wmi::Row;
using wmi::Variant;

// Gives the tests here their own suite name and serves as the base of the adapter tests below.
// Rows go into source_, and the client finds them through the installed source without being
// handed it.
class ComputedFieldsTest : public test::FixedRowsTest {};

// The size text becomes a 64-bit number, and that number in units of 2^30 becomes SizeGB, without
// its fraction: 500105249280 / 1073741824 is 465.76, kept as 465.
TEST_F(ComputedFieldsTest, DiskSizesAreReadFromTheirTexts)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit. Too many digits give INT64_MAX; no digits, or null, give 0. INT64_MAX >> 30 is
    // 8589934591, which does not fit 32 bits: the cast keeps the low 32 bits, all ones, so the
    // gigabytes expected there are -1.
    struct Case {
        Variant size;
        std::int64_t value;
        std::int32_t gigabytes;
    } cases[] = {
        {Variant::String(L"500105249280"), 500105249280, 465},  // 465.76 GiB
        {Variant::String(L"  +1073741824 bytes"), 1073741824, 1},
        {Variant::String(L"-2147483648"), -2147483648LL, -2},
        {Variant::String(L"99999999999999999999999"), INT64_MAX, static_cast<std::int32_t>(INT64_MAX >> 30)},
        {Variant::String(L"abc"), 0, 0},
        {Variant::Null(), 0, 0},
    };
    for (const Case& c : cases)
        source_->AddRow(L"Win32_DiskDrive", Row{{L"Size", c.size},
                                                {L"TotalCylinders", Variant::String(L"60801")},
                                                {L"TotalSectors", Variant::String(L"976768065")},
                                                {L"TotalTracks", Variant::String(L"15504255")}});
    WmiClientWrapper client;
    ASSERT_TRUE(client.Initialize());
    std::vector<DiskDrive> disks;
    client.GetDiskDrive(disks);
    ASSERT_EQ(disks.size(), std::size(cases));
    // Records come back in the order of the rows, so the index ties each disk to its case.
    for (size_t i = 0; i < disks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(disks[i].SizeValue, cases[i].value);
        EXPECT_EQ(disks[i].SizeGB, cases[i].gigabytes);
        EXPECT_EQ(disks[i].TotalCylindersValue, 60801);
        EXPECT_EQ(disks[i].TotalSectorsValue, 976768065);
        EXPECT_EQ(disks[i].TotalTracksValue, 15504255);
    }
    EXPECT_EQ(disks[0].Size, L"500105249280");  // the text stays as well
    // A null property leaves the text empty, not only the number at 0.
    EXPECT_EQ(disks[5].Size, L"");
}

TEST_F(ComputedFieldsTest, ScaledAndConvertedFields)
{
    // 8589934592 is 8 * 2^30, so 8192 MB and 8 GB.
    source_->AddRow(L"Win32_PhysicalMemory", Row{{L"Capacity", Variant::String(L"8589934592")}});
    // CapacityValue keeps the -1, but the scaled fields take the same bits as unsigned, 2^64 - 1,
    // and divide that, which gives about 17179869184 GB.
    source_->AddRow(L"Win32_PhysicalMemory", Row{{L"Capacity", Variant::String(L"-1")}});
    // The processor's voltage counts tenths, so 12 becomes 1.2; the battery's text below is
    // converted without scaling, so 11100 stays 11100.
    source_->AddRow(L"Win32_Processor", Row{{L"CurrentVoltage", Variant::UInt16(12)}});
    source_->AddRow(L"Win32_Processor", Row{{L"CurrentVoltage", Variant::Null()}});
    source_->AddRow(L"Win32_Battery", Row{{L"DesignVoltage", Variant::String(L"11100")}});
    // Above 2147483647, the largest 32-bit signed value, so the result stops there.
    source_->AddRow(L"Win32_Battery", Row{{L"DesignVoltage", Variant::String(L"99999999999")}});
    source_->AddRow(L"Win32_Battery", Row{{L"DesignVoltage", Variant::Null()}});
    // 10000000000 does not fit 32 bits, so this checks that MaxSpeed is carried in 64.
    source_->AddRow(L"Win32_NetworkAdapter", Row{{L"NetConnectionID", Variant::String(L"a")},
                                                 {L"MaxSpeed", Variant::String(L"10000000000")}});
    // The high bit selects the administrative form of a share type: 0x80000001 is type 1, the
    // print queue, with that bit set. Type 5 is not known and gets the text for unknown.
    source_->AddRow(L"Win32_Share", Row{{L"Type", Variant::UInt32(0x80000001u)}});
    source_->AddRow(L"Win32_Share", Row{{L"Type", Variant::UInt32(5)}});
    WmiClientWrapper client;
    ASSERT_TRUE(client.Initialize());

    std::vector<PhysicalMemory> modules;
    client.GetPhysicalMemory(modules);
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0].CapacityValue, 8589934592);
    EXPECT_DOUBLE_EQ(modules[0].CapacityMB, 8192.0);
    EXPECT_DOUBLE_EQ(modules[0].CapacityGB, 8.0);
    EXPECT_EQ(modules[1].CapacityValue, -1);
    EXPECT_DOUBLE_EQ(modules[1].CapacityGB, 18446744073709551615.0 / 1073741824.0);  // read as unsigned

    std::vector<Processor> processors;
    client.GetProcessor(processors);
    ASSERT_EQ(processors.size(), 2u);
    EXPECT_FLOAT_EQ(processors[0].CurrentVoltage, 1.2f);
    EXPECT_FLOAT_EQ(processors[1].CurrentVoltage, 0.0f);

    // One record is already in the list, so the three rows land at indexes 1 to 3.
    std::vector<Battery> batteries(1);
    batteries[0].DesignVoltage = 5.0f;
    client.GetBattery(batteries);
    ASSERT_EQ(batteries.size(), 4u);
    EXPECT_FLOAT_EQ(batteries[0].DesignVoltage, 5.0f);  // earlier records untouched
    EXPECT_FLOAT_EQ(batteries[1].DesignVoltage, 11100.0f);
    EXPECT_FLOAT_EQ(batteries[2].DesignVoltage, 2147483647.0f);  // clamped to 32 bits
    EXPECT_FLOAT_EQ(batteries[3].DesignVoltage, 0.0f);

    std::vector<NetworkAdapter> adapters;
    client.GetNetworkAdapter(adapters);
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].MaxSpeed, 10000000000);

    std::vector<Share> shares;
    client.GetShare(shares);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].Type, L"打印队列管理");
    EXPECT_EQ(shares[1].Type, L"未知");
    // Null, negative and oversized values are converted without a debug line.
    EXPECT_THAT(debug_.Messages(), IsEmpty());
}

TEST_F(ComputedFieldsTest, TheOperatingSystemCarriesTheCurrentUser)
{
    // The row offers a CurrentUserName of its own, which the reader has to ignore in favour of the
    // user the test runs as.
    source_->AddRow(L"Win32_OperatingSystem", Row{{L"Caption", Variant::String(L"Debian")},
                                                  {L"CurrentUserName", Variant::String(L"not read")}});
    WmiClientWrapper client;
    ASSERT_TRUE(client.Initialize());
    std::vector<OperatingSystem> systems;
    client.GetOperatingSystem(systems);
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_NE(systems[0].CurrentUserName, L"not read");
    EXPECT_FALSE(systems[0].CurrentUserName.empty());  // tests run as a user the database knows
}

// A known type overwrites the text and returns true. An unknown one returns false and fills in the
// unknown text only when the string is empty, so "kept" survives. The high bit does not make a
// type known: 0x80000004 fails because 4 is not in the table.
TEST(WmiTranslationsTest, ShareTypes)
{
    WmiClientWrapper client;
    struct Case {
        std::uint32_t type;
        std::wstring before;
        std::wstring after;
        bool known;
    } cases[] = {
        {0, L"", L"磁盘驱动器", true},
        {1, L"x", L"打印队列", true},
        {3, L"", L"IPC", true},
        {0x80000000u, L"", L"磁盘驱动器管理", true},
        {0x80000001u, L"", L"打印队列管理", true},
        {0x80000003u, L"", L"IPC管理", true},
        {5, L"", L"未知", false},
        {5, L"kept", L"kept", false},
        {0x80000004u, L"", L"未知", false},
    };
    for (const Case& c : cases) {
        // The call changes its argument in place, so each case works on a copy.
        std::wstring text = c.before;
        EXPECT_EQ(client.ShareTypeToString(c.type, text), c.known) << c.type;
        EXPECT_EQ(text, c.after) << c.type;
    }
}

TEST(WmiTranslationsTest, OperatingSystemTypesAndLanguages)
{
    // 27 is a gap between two known values and 58 lies just past the last one. Value 0 has the
    // English name "Unknown", which differs from the text for values outside the table. Unlike the
    // share types, an unknown value here replaces the text that was there.
    struct Case {
        std::uint32_t value;
        const wchar_t* name;
    } cases[] = {{0, L"Unknown"},   {18, L"WINNT"}, {26, L"SCO OpenServer"},
                 {27, L"未知"},     {28, L"IRIX"},  {36, L"LINUX"},
                 {57, L"Rhapsody"}, {58, L"未知"},  {0xFFFFFFFFu, L"未知"}};
    for (const Case& c : cases) {
        std::wstring text = L"previous";
        WmiClientWrapper::OSTypeValueToString(c.value, text);
        EXPECT_EQ(text, c.name) << c.value;
    }
    // The language call leaves the string alone for this value.
    std::wstring language = L"as it was";
    WmiClientWrapper::OSLanguageValueToString(2052, language);
    EXPECT_EQ(language, L"as it was");
}

// The host's addresses are appended after the entry already there. A host with nothing but
// loopback adds none, and the test still passes, because the loop starts at index 1.
TEST(WmiHostAddressTest, ListsTheHostsOwnIpv4AddressesWithoutLoopback)
{
    WmiClientWrapper client;
    std::vector<std::string> addresses{"kept"};
    client.GetIPAddress(addresses);
    ASSERT_GE(addresses.size(), 1u);
    EXPECT_EQ(addresses[0], "kept");
    for (size_t i = 1; i < addresses.size(); ++i) {
        in_addr parsed{};
        // inet_pton returns 1 only for a well-formed dotted IPv4 address.
        EXPECT_EQ(inet_pton(AF_INET, addresses[i].c_str(), &parsed), 1) << addresses[i];
        // rfind with position 0 looks at the start of the string only, so 0 would mean a loopback
        // address.
        EXPECT_NE(addresses[i].rfind("127.", 0), 0u) << addresses[i];
        // Each address is compared with those before it, so none may be listed twice.
        for (size_t j = 1; j < i; ++j)
            EXPECT_NE(addresses[i], addresses[j]);
    }
}

class PhysicalAdapterFilterTest : public ComputedFieldsTest {
protected:
    // The name serves as connection id as well. The filter test passes the MAC address for both,
    // so a wrong list shows which addresses were kept or dropped.
    void AddAdapter(const std::wstring& name, const std::wstring& mac, bool physical = true)
    {
        source_->AddRow(L"Win32_NetworkAdapter", Row{{L"Name", Variant::String(name)},
                                                     {L"NetConnectionID", Variant::String(name)},
                                                     {L"MACAddress", Variant::String(mac)},
                                                     {L"PhysicalAdapter", Variant::Bool(physical)}});
    }
};

TEST_F(PhysicalAdapterFilterTest, VirtualMachinePrefixesAreDroppedInEitherLetterCase)
{
    // A prefix is the first three bytes, eight characters with the colons, and has to match at the
    // start: "10:50:56" is kept although it differs from a dropped one in a single digit. An empty
    // or shorter address matches no prefix and is kept.
    struct Case {
        const wchar_t* mac;
        bool kept;
    } cases[] = {
        {L"00:50:56:C0:00:08", false},
        {L"00:0c:29:aa:bb:cc", false},  // VMware
        {L"00:05:69:01:02:03", false},
        {L"08:00:27:12:34:56", false},  // VirtualBox
        {L"00:1C:42:00:00:01", false},
        {L"00:1c:14:00:00:01", false},  // Parallels
        {L"00:1C:14:00:00:01", false},
        {L"00:16:3e:00:00:01", false},  // Xen
        {L"00:03:FF:00:00:01", false},
        {L"00:0F:4B:00:00:01", false},
        {L"00:1A:2B:3C:4D:5E", true},
        {L"", true},
        {L"00:50:5", true},  // shorter than a prefix
        {L"10:50:56:C0:00:08", true},
    };
    for (const Case& c : cases)
        AddAdapter(c.mac, c.mac);
    // Dropped as not physical; its address starts with none of the prefixes in the table.
    AddAdapter(L"docker0", L"02:42:AC:11:00:01", false);
    source_->AddRow(L"Win32_NetworkAdapter", Row{{L"Name", Variant::String(L"no id")}});

    WmiClientWrapperEx client;
    ASSERT_TRUE(client.Initialize());
    std::vector<NetworkAdapter> adapters(1);
    adapters[0].Name = L"earlier";
    adapters[0].IsVirtual = true;  // records already there are not re-examined
    client.GetNetworkAdapter(adapters);
    std::vector<std::wstring> names;
    for (const NetworkAdapter& adapter : adapters)
        names.push_back(adapter.Name);
    // The earlier record comes first, then the kept adapters in the order their rows were added.
    std::vector<std::wstring> expected{L"earlier"};
    for (const Case& c : cases) {
        if (c.kept)
            expected.push_back(c.mac);
    }
    EXPECT_EQ(names, expected);
    EXPECT_THAT(debug_.Messages(), IsEmpty());
}

TEST_F(PhysicalAdapterFilterTest, AFailedQueryAppendsNothingAndStartupCommandsAreNotListed)
{
    // The failure is reported as one debug line with the code in hexadecimal, and the two records
    // already in the list stay.
    source_->FailClass(L"Win32_NetworkAdapter", wmi::kFailed);
    source_->AddRow(L"Win32_StartupCommand", Row{{L"Name", Variant::String(L"autostart")}});
    WmiClientWrapperEx client;
    ASSERT_TRUE(client.Initialize());
    std::vector<NetworkAdapter> adapters(2);
    client.GetNetworkAdapter(adapters);
    EXPECT_EQ(adapters.size(), 2u);
    // A startup row exists, yet this reader leaves the list at one record and writes no message
    // about it.
    std::vector<StartupCommand> commands(1);
    client.GetStartupCommand(commands);
    EXPECT_EQ(commands.size(), 1u);
    EXPECT_THAT(debug_.Messages(), ElementsAre(L"Query for NetworkAdapter failed. Error code = 0x80041001"));

    // The base reader lists startup commands.
    WmiClientWrapper base;
    ASSERT_TRUE(base.Initialize());
    // The same list grows from one to two, which shows that the row was there to be read.
    base.GetStartupCommand(commands);
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(PhysicalAdapterFilterTest, TheBaseReaderMarksAdaptersWithoutHardwareFromTheInterfaceFolder)
{
    // Three situations: eth0 has a device folder and counts as hardware, br0 has an interface
    // folder without one and is virtual, and "gone" has no folder at all.
    test::FixtureTree tree("net_class");
    tree.Write("sys/class/net/eth0/device/vendor", "0x8086\n");
    tree.Folder("sys/class/net/br0");
    for (const wchar_t* name : {L"eth0", L"br0", L"gone"})
        source_->AddRow(L"Win32_NetworkAdapter",
                        Row{{L"NetConnectionID", Variant::String(name)}, {L"GUID", Variant::String(name)}});
    WmiClientWrapper client;
    ASSERT_TRUE(client.Initialize());
    std::vector<NetworkAdapter> adapters;
    {
        // The block ends the redirected root before the second one is set below. Inside it,
        // interface folders are looked up in the tree, so the host's own interfaces play no part.
        wmi::ScopedRoot root(tree.Root());
        client.GetNetworkAdapter(adapters);
    }
    ASSERT_EQ(adapters.size(), 3u);  // the base reader keeps virtual adapters, marked
    EXPECT_FALSE(adapters[0].IsVirtual);
    EXPECT_TRUE(adapters[1].IsVirtual);
    EXPECT_FALSE(adapters[2].IsVirtual);  // no interface folder entry: untouched

    test::FixtureTree empty("no_net_class");
    wmi::ScopedRoot root(empty.Root());
    std::vector<NetworkAdapter> unmarked(1);
    unmarked[0].GUID = L"br0";
    // With no interface folder to read, the call returns false and leaves the flags as they are,
    // even for the name that was virtual above.
    EXPECT_FALSE(client.IsVirtualAdapter(unmarked));
    EXPECT_FALSE(unmarked[0].IsVirtual);
}

}  // namespace
}  // namespace velqo::os
