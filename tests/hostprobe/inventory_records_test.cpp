/*
 * Tests that an inventory record can be walked, copied and compared field by field, and that its
 * fields keep the order and types of the shared format. ForEachField drives most of it: a visitor
 * receives a field's name and a reference to the field, and the helpers here use that to fill a
 * record, list its names or find where two records part. The typed test runs the same default,
 * copy and independence checks on each type in RecordTypes. The layout tests then pin chosen
 * offsets, member types, field counts and the names at both ends of a walk.
 */
#include "hostprobe/inventory_records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace velqo::os {
namespace {

// Gives every field a value of its own that differs from the default.
struct DistinctFiller {
    // Runs on across the fields of one walk, so two texts in a record never get the same value.
    // Starting it at another number yields other texts for the same fields.
    int counter = 0;
    void operator()(const wchar_t*, std::wstring& field) { field = L"v" + std::to_wstring(++counter); }
    void operator()(const wchar_t*, std::vector<std::wstring>& field)
    {
        field = {L"a" + std::to_wstring(++counter), L"b"};
    }
    void operator()(const wchar_t*, std::vector<int>& field) { field = {++counter, 7}; }
    void operator()(const wchar_t*, bool& field) { field = true; }
    // Takes the fields that no overload above matches; for texts, lists and bool the plain
    // overloads win over a template. A field of a new non-arithmetic type stops the build at the
    // assertion until it gets an overload of its own.
    template <class Number>
    void operator()(const wchar_t*, Number& field)
    {
        static_assert(std::is_arithmetic_v<Number>);
        // The result lies between 1 and 100: never zero, which would equal the default, and small
        // enough for an 8-bit field. Counter 1 gives 2, and so does counter 1001.
        field = static_cast<Number>(++counter % 100 + 1);
    }
};

template <class Record>
std::vector<std::wstring> FieldNames()
{
    std::vector<std::wstring> names;
    Record record;
    ForEachField(record, [&](const wchar_t* name, auto&) { names.emplace_back(name); });
    return names;
}

// Compares two records field by field; returns the first differing field.
template <class Record>
std::wstring FirstDifference(const Record& a, const Record& b)
{
    std::vector<std::wstring> names;
    // Addresses of the members of a, in visiting order and valid while a lives. Their types are
    // lost here and restored during the second walk.
    std::vector<const void*> fields;
    ForEachField(a, [&](const wchar_t* name, const auto& field) {
        names.emplace_back(name);
        fields.push_back(&field);
    });
    std::wstring difference;
    size_t index = 0;
    ForEachField(b, [&](const wchar_t*, const auto& field) {
        using Field = std::decay_t<decltype(field)>;
        // Both walks cover the same Record type, so a given index means the same field type in
        // each and the cast back is valid. Once a difference is named, later fields are skipped.
        if (difference.empty() && !(*static_cast<const Field*>(fields[index]) == field))
            difference = names[index];
        // Advances on equal fields too, or the two walks would fall out of step.
        ++index;
    });
    // An empty result means that no field differed.
    return difference;
}

template <class Record>
class InventoryRecordTest : public ::testing::Test {
};

using RecordTypes = ::testing::Types<ComputerSystemProduct, ComputerSystem, OperatingSystem, Processor,
                                     CacheMemory, Baseboard, Bios, PhysicalMemory, DiskDrive, VideoController,
                                     DesktopMonitor, CDROMDrive, NetworkAdapter, NetworkAdapterConfiguration,
                                     SoundDevice, Keyboard, PointingDevice, Battery, SystemSlot,
                                     USBController, Printer, UserAccount, Group, USBHub, QuickFixEngineering,
                                     Process, Service, StartupCommand, Share, DiskPartition, SystemDriver>;
TYPED_TEST_SUITE(InventoryRecordTest, RecordTypes);

TYPED_TEST(InventoryRecordTest, DefaultIsEmptyAndCopiesAreEqualAndIndependent)
{
    // Declared without braces, so numbers and bools depend on the record's own initialisers to
    // start at zero and false.
    TypeParam record;
    ForEachField(record, [](const wchar_t* name, const auto& field) {
        using Field = std::decay_t<decltype(field)>;
        EXPECT_TRUE(field == Field{}) << "field not default: " << std::wstring(name);
    });

    TypeParam filled;
    DistinctFiller filler;
    ForEachField(filled, filler);
    EXPECT_NE(FirstDifference(record, filled), L"") << "filling changed nothing";

    TypeParam copy(filled);
    EXPECT_EQ(FirstDifference(filled, copy), L"");
    TypeParam assigned;
    assigned = filled;
    EXPECT_EQ(FirstDifference(filled, assigned), L"");

    // A copy owns its lists and texts: changing the source leaves it alone.
    ForEachField(filled, DistinctFiller{1000});
    // Restarting the filler at 1000 turns the text v1 into v1001, while numbers repeat because
    // 1000 is a multiple of 100. The difference expected here therefore comes from texts and
    // lists.
    if (!FieldNames<TypeParam>().empty()) {
        EXPECT_NE(FirstDifference(filled, copy), L"");
    }
    EXPECT_EQ(FirstDifference(copy, assigned), L"");
}

TEST(InventoryRecordLayout, FieldOrderFollowsTheSharedFormat)
{
    EXPECT_EQ(offsetof(ComputerSystem, CurrentTimeZone), 0u);
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // argument.
    EXPECT_TRUE((std::is_same_v<decltype(ComputerSystem::CurrentTimeZone), std::int16_t>));
    EXPECT_EQ(offsetof(Share, AllowMaximum), 0u);
    EXPECT_TRUE((std::is_same_v<decltype(Share::AllowMaximum), bool>));
    EXPECT_EQ(offsetof(UserAccount, AccountType), 0u);
    EXPECT_EQ(offsetof(Printer, Attributes), 0u);
    EXPECT_TRUE((std::is_same_v<decltype(Printer::Attributes), std::int32_t>));
    EXPECT_LT(offsetof(VideoController, AdapterRAM), offsetof(VideoController, Reserved1));
    EXPECT_LT(offsetof(VideoController, Reserved1), offsetof(VideoController, Caption));
    EXPECT_TRUE((std::is_same_v<decltype(VideoController::Reserved1), double>));
    EXPECT_TRUE((std::is_same_v<decltype(NetworkAdapterConfiguration::IGMPLevel), std::uint8_t>));
    EXPECT_TRUE((std::is_same_v<decltype(Printer::Capabilities), std::vector<int>>));
}

TEST(InventoryRecordLayout, FieldCountsAndNamesMatchTheFormat)
{
    struct Expected {
        size_t count;
        std::wstring first;
        std::wstring last;
    };
    auto check = [](const std::vector<std::wstring>& names, const Expected& expected) {
        // A failed assertion leaves only this lambda, so the remaining records are still checked.
        // It also guards front and back against an empty list, as every expected count is above
        // zero.
        ASSERT_EQ(names.size(), expected.count);
        EXPECT_EQ(names.front(), expected.first);
        EXPECT_EQ(names.back(), expected.last);
    };
    check(FieldNames<OperatingSystem>(), {38, L"BuildNumber", L"CurrentUserName"});
    check(FieldNames<Processor>(), {37, L"Name", L"Reserved5"});
    check(FieldNames<DiskDrive>(), {35, L"Caption", L"Reserved6"});
    check(FieldNames<NetworkAdapter>(), {30, L"Caption", L"IsVirtual"});
    check(FieldNames<NetworkAdapterConfiguration>(), {30, L"Caption", L"WINSEnableLMHostsLookup"});
    check(FieldNames<Printer>(), {35, L"Attributes", L"WorkOffline"});
    check(FieldNames<Process>(), {28, L"Caption", L"WriteTransferCount"});
    check(FieldNames<PhysicalMemory>(), {24, L"BankLabel", L"Reserved3"});
    check(FieldNames<Battery>(), {18, L"Name", L"Reserved5"});
    check(FieldNames<Baseboard>(), {20, L"Name", L"Reserved2"});
    check(FieldNames<VideoController>(), {25, L"AdapterCompatibility", L"Reserved6"});
    check(FieldNames<DiskPartition>(), {11, L"Reserved1", L"Reserved11"});
}

}  // namespace
}  // namespace velqo::os
