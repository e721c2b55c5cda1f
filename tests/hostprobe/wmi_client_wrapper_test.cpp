/*
 * Checks WmiClientWrapper against rows scripted in the fixture's source_. A typical test adds rows
 * or a failure, calls Initialize, hands a vector to a Get call, then compares the vector and the
 * messages gathered in debug_. The apartment use count outlives a client, so a test that takes a
 * use itself also gives it back. Later tests reach the rows through the factory and proxy, read
 * products from a status file, and call the string helper directly.
 */
#include "hostprobe/wmi_client_wrapper.h"

#include "hostprobe/computer_proxy.h"
#include "hostprobe/wmi_client_wrapper_factory.h"
#include "platform/wmi/apartment.h"
#include "platform/wmi/debug_output.h"
#include "platform/wmi/row_source.h"
#include "tests/hostprobe/fixed_rows_fixture.h"
#include "tests/support/test_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <fstream>

namespace velqo::os {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wmi::Row;
using wmi::Variant;

// The using-declaration opens every overload of the name, so the C string form and the Variant
// form can both be called directly.
class ExposedClient : public WmiClientWrapper {
public:
    using WmiClientWrapper::StringExceptionHandle;
};

class WmiClientWrapperTest : public test::FixedRowsTest {};

// The use count goes 0, 0, 1, 1, 0: Initialize takes one use, the repeated call adds none, and the
// destructor at the end of the inner scope gives it back.
TEST_F(WmiClientWrapperTest, EntersAndLeavesTheApartmentExactlyOnce)
{
    ASSERT_EQ(wmi::ApartmentUseCount(), 0);
    {
        WmiClientWrapper client;
        EXPECT_EQ(wmi::ApartmentUseCount(), 0);  // the constructor connects to nothing
        ASSERT_TRUE(client.Initialize());
        EXPECT_EQ(wmi::ApartmentUseCount(), 1);
        EXPECT_TRUE(client.Initialize());  // a second call keeps the connection
        EXPECT_TRUE(client.IsConnected());
        EXPECT_EQ(wmi::ApartmentUseCount(), 1);
    }
    EXPECT_EQ(wmi::ApartmentUseCount(), 0);

    // The thread's own use survives a client that released before destruction.
    ASSERT_EQ(wmi::InitializeApartment(wmi::ApartmentModel::kSingleThreaded), wmi::kOk);
    {
        // With the thread's own use the count goes 1, 2, 1 and stays 1 after the destructor.
        // Giving back a second use there would bring it to 0 under the thread.
        WmiClientWrapper client;
        ASSERT_TRUE(client.Initialize());
        EXPECT_EQ(wmi::ApartmentUseCount(), 2);
        client.Release();
        EXPECT_FALSE(client.IsConnected());
        EXPECT_EQ(wmi::ApartmentUseCount(), 1);
    }
    EXPECT_EQ(wmi::ApartmentUseCount(), 1);
    wmi::UninitializeApartment();
}

// A thread's apartment model is fixed on entry, so asking for another one fails with kChangedMode.
// The failed call took no use, so the count must still be 1 after the destructor, left for the
// closing UninitializeApartment.
TEST_F(WmiClientWrapperTest, InitializeFailsOnAMultithreadedThreadAndUndoesNothingTwice)
{
    ASSERT_EQ(wmi::InitializeApartment(wmi::ApartmentModel::kMultithreaded), wmi::kOk);
    {
        WmiClientWrapper client;
        EXPECT_FALSE(client.Initialize());
        EXPECT_EQ(client.LastResult(), wmi::kChangedMode);
        EXPECT_FALSE(client.IsConnected());
        std::vector<Bios> bios;
        client.GetBIOS(bios);  // unconnected: nothing appended, nothing written
        EXPECT_THAT(bios, IsEmpty());
    }
    EXPECT_EQ(wmi::ApartmentUseCount(), 1);
    EXPECT_THAT(debug_.Messages(), IsEmpty());
    wmi::UninitializeApartment();
}

// The vector starts with one element, so the two rows land at index 1 and 2. Null, missing and
// wrongly typed values leave a field at its default: Architecture arrives as the text 9 and stays
// 0, without a debug message.
TEST_F(WmiClientWrapperTest, RowsAreAppendedWithNullAndMissingPropertiesLeftAsConstructed)
{
    source_->AddRow(L"Win32_Processor",
                    Row{{L"Name", Variant::String(L"Test CPU")},
                        {L"Caption", Variant::NullString()},
                        {L"Description", Variant::Null()},
                        {L"ProcessorId", Variant::String(L"ABCD")},  // names match in any case
                        {L"NumberOfCores", Variant::Int32(8)},
                        {L"DataWidth", Variant::Null()},
                        {L"AddressWidth", Variant::Int32(64)},
                        {L"Architecture", Variant::String(L"9")},  // wrong type: left alone
                        {L"CurrentVoltage", Variant::Int32(12)}});
    // A row without properties still counts as an object and yields one element.
    source_->AddRow(L"Win32_Processor", Row{});
    WmiClientWrapper client;
    ASSERT_TRUE(client.Initialize());

    std::vector<Processor> processors(1);
    processors[0].Name = L"earlier";
    client.GetProcessor(processors);
    ASSERT_EQ(processors.size(), 3u);
    EXPECT_EQ(processors[0].Name, L"earlier");
    const Processor& cpu = processors[1];
    EXPECT_EQ(cpu.Name, L"Test CPU");
    EXPECT_EQ(cpu.Caption, L"");
    EXPECT_EQ(cpu.Description, L"");
    EXPECT_EQ(cpu.ProcessorID, L"ABCD");
    EXPECT_EQ(cpu.NumberOfCores, 8);
    EXPECT_EQ(cpu.AddressWidth, 64);
    EXPECT_EQ(cpu.DataWidth, 0);
    EXPECT_EQ(cpu.Architecture, 0);
    EXPECT_EQ(processors[2].Name, L"");
    EXPECT_EQ(processors[2].NumberOfCores, 0);
    EXPECT_THAT(debug_.Messages(), IsEmpty());
}

// A failed query keeps the two elements already present and writes one line with the code in
// hexadecimal. debug_ gathers over the whole test, so the second check lists the BIOS line again
// before the new one.
TEST_F(WmiClientWrapperTest, AFailedQueryLeavesTheVectorAndReportsTheCode)
{
    source_->FailClass(L"Win32_BIOS", wmi::kInvalidClass);
    WmiClientWrapper client;
    ASSERT_TRUE(client.Initialize());
    std::vector<Bios> bios(2);
    client.GetBIOS(bios);
    EXPECT_EQ(bios.size(), 2u);
    EXPECT_THAT(debug_.Messages(), ElementsAre(L"Query for BIOS failed. Error code = 0x80041010"));

    // An unknown class fails the same way; the process listing stays silent.
    std::vector<NetworkAdapterConfiguration> configurations;
    client.GetNetworkAdapterConfiguration(configurations);
    std::vector<Process> processes;
    client.GetProcess(processes);
    EXPECT_THAT(configurations, IsEmpty());
    EXPECT_THAT(processes, IsEmpty());
    EXPECT_THAT(debug_.Messages(),
                ElementsAre(L"Query for BIOS failed. Error code = 0x80041010",
                            L"Query for NetworkAdapterConfig failed. Error code = 0x80041010"));
}

TEST_F(WmiClientWrapperTest, AClassWithoutObjectsAppendsNothingAndWritesNothing)
{
    // The class is known but empty, so its query succeeds, unlike that of an unknown class.
    source_->AddClass(L"Win32_Battery");
    WmiClientWrapper client;
    ASSERT_TRUE(client.Initialize());
    std::vector<Battery> batteries;
    client.GetBattery(batteries);
    EXPECT_THAT(batteries, IsEmpty());
    EXPECT_THAT(debug_.Messages(), IsEmpty());
}

// Only the first adapter has a NetConnectionID that is neither missing nor null, so only it is
// returned. The second configuration row, holding nothing but an Index, is dropped too.
TEST_F(WmiClientWrapperTest, ConditionsOfTheQueryDropRowsWithNullKeys)
{
    source_->AddRow(L"Win32_NetworkAdapter", Row{{L"Name", Variant::String(L"eth0")},
                                                 {L"NetConnectionID", Variant::String(L"eth0")},
                                                 {L"NetEnabled", Variant::Bool(true)}});
    source_->AddRow(L"Win32_NetworkAdapter", Row{{L"Name", Variant::String(L"hidden")}});
    source_->AddRow(L"Win32_NetworkAdapter",
                    Row{{L"Name", Variant::String(L"null id")}, {L"NetConnectionID", Variant::Null()}});
    source_->AddRow(L"Win32_NetworkAdapterConfiguration",
                    Row{{L"MACAddress", Variant::String(L"00:1A:2B:3C:4D:5E")},
                        {L"IPAddress", Variant::StringArray({L"192.168.1.2", L"fe80::1"})},
                        {L"GatewayCostMetric", Variant::StringArray({L"1"})},
                        {L"IGMPLevel", Variant::Int32(0x102)},
                        {L"Index", Variant::Int32(3)}});
    source_->AddRow(L"Win32_NetworkAdapterConfiguration", Row{{L"Index", Variant::Int32(4)}});
    WmiClientWrapper client;
    ASSERT_TRUE(client.Initialize());

    std::vector<NetworkAdapter> adapters;
    client.GetNetworkAdapter(adapters);
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].Name, L"eth0");
    EXPECT_TRUE(adapters[0].NetEnabled);
    EXPECT_FALSE(adapters[0].IsVirtual);

    std::vector<NetworkAdapterConfiguration> configurations;
    client.GetNetworkAdapterConfiguration(configurations);
    ASSERT_EQ(configurations.size(), 1u);
    EXPECT_THAT(configurations[0].IPAddress, ElementsAre(L"192.168.1.2", L"fe80::1"));
    EXPECT_THAT(configurations[0].GatewayCostMetric, IsEmpty());
    // The value is narrowed to its low byte: 0x102 becomes 0x02.
    EXPECT_EQ(configurations[0].IGMPLevel, 2);
    EXPECT_EQ(configurations[0].Index, 3);
    // The text array given for GatewayCostMetric does not convert, which leaves the field empty
    // and writes this one line.
    EXPECT_THAT(debug_.Messages(), ElementsAre(L"FromVariant exception"));
}

TEST_F(WmiClientWrapperTest, TheFactoryAndProxyReachTheRows)
{
    source_->AddRow(L"Win32_ComputerSystemProduct",
                    Row{{L"Name", Variant::String(L"Box")}, {L"UUID", Variant::String(L"1234")}});
    // The test keeps ownership and deletes the factory after the proxy has gone. The proxy's end
    // alone must bring the use count back to 0.
    auto* factory = new WmiClientWrapperFactory;
    {
        ComputerProxy proxy(factory);
        ASSERT_TRUE(proxy.Initialize());
        std::vector<ComputerSystemProduct> products;
        proxy.GetComputerSystemProduct(products);
        ASSERT_EQ(products.size(), 1u);
        EXPECT_EQ(products[0].Name, L"Box");
        EXPECT_EQ(products[0].UUID, L"1234");
        EXPECT_EQ(products[0].Vendor, L"");

        std::vector<DiskPartition> partitions(1);
        proxy.GetDiskPartition(partitions);
        std::vector<SystemDriver> drivers;
        proxy.GetSystemDriver(drivers);
        EXPECT_EQ(partitions.size(), 1u);
        EXPECT_THAT(drivers, IsEmpty());
        EXPECT_EQ(wmi::ApartmentUseCount(), 1);
    }
    EXPECT_EQ(wmi::ApartmentUseCount(), 0);
    delete factory;
}

// Unlike the row queries, GetProduct replaces the contents: three elements go in and one comes
// out. Of the two packages in the file only editor reaches the list.
TEST_F(WmiClientWrapperTest, ProductListReplacesTheVectorFromTheStatusFileBelowTheRoot)
{
    QString root = test::TestEnvironment::MakeFolder("wmi_root");
    QDir(root).mkpath("var/lib/dpkg");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before GetProduct reads it.
    std::ofstream((root + "/var/lib/dpkg/status").toStdString())
        << "Package: editor\nStatus: install ok installed\nVersion: 1\n\n"
           "Package: KB123\nStatus: install ok installed\n\n";
    wmi::ScopedRoot scoped_root(root.toStdString());

    WmiClientWrapper client;
    ASSERT_TRUE(client.Initialize());
    std::vector<SoftInfoItem> programs(3);
    client.GetProduct(programs);
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].DisplayName, L"editor");
}

// A null pointer or a Variant of another type clears the target, while an empty Variant leaves it
// as it was. No Initialize is needed for this conversion.
TEST_F(WmiClientWrapperTest, StringExceptionHandleCopiesTextOrEmpties)
{
    ExposedClient client;
    std::wstring out = L"old";
    client.StringExceptionHandle(static_cast<const wchar_t*>(nullptr), out);
    EXPECT_EQ(out, L"");
    client.StringExceptionHandle(L"文本", out);
    EXPECT_EQ(out, L"文本");
    client.StringExceptionHandle(Variant::Null(), out);
    EXPECT_EQ(out, L"文本");
    client.StringExceptionHandle(Variant::Int32(3), out);
    EXPECT_EQ(out, L"");
    client.StringExceptionHandle(Variant::String(L"next"), out);
    EXPECT_EQ(out, L"next");
}

}  // namespace
}  // namespace velqo::os
