// Every query-backed operation of the reader: the class it asks for, the
// texts it writes when the query fails or throws, and that neither failure
// touches the caller's vector.
#include "hostprobe/wmi_client_wrapper.h"
#include "platform/wmi/debug_output.h"
#include "platform/wmi/row_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velqo::os {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Answers one row for every class, fails every query with kFailed, or throws.
class ScriptedSource : public wmi::RowSource {
public:
    // One mode for each outcome the tests look at: a row delivered, an error code returned, an
    // exception thrown.
    enum class Mode { kOneRow, kFail, kThrow };
    explicit ScriptedSource(Mode mode) : mode_(mode) {}

    // The list of requested properties is ignored, so the answer depends on the mode alone.
    wmi::HResult Query(const std::wstring& class_name, const std::vector<std::wstring>&,
                       std::vector<wmi::Row>* rows) override
    {
        // Recorded before the mode is looked at, so failing and throwing queries are noted as
        // well.
        asked.push_back(class_name);
        if (mode_ == Mode::kThrow)
            throw std::runtime_error("provider failed");
        if (mode_ == Mode::kFail)
            return wmi::kFailed;
        // The same row answers every class. Its values describe a physical network adapter with a
        // connection name and a MAC address, since adapters lacking these may be left out of the
        // records, as the provider tests show for interfaces without hardware.
        rows->push_back(wmi::Row{{L"NetConnectionID", wmi::Variant::String(L"id")},
                                 {L"MACAddress", wmi::Variant::String(L"00:1A:2B:3C:4D:5E")},
                                 {L"PhysicalAdapter", wmi::Variant::Bool(true)}});
        return wmi::kOk;
    }

    // Public so that a test can read it after the call, through the pointer it keeps to the
    // source.
    std::vector<std::wstring> asked;

private:
    Mode mode_;
};

// Runs one operation into a vector that already holds one record; returns
// the vector's size afterwards.
using Operation = std::function<size_t(WmiClientWrapper&)>;

// Turns a member function into an Operation. Record is deduced from the type of the vector
// parameter, so the table below can hold operations on different record types in one list without
// naming them.
template <class Record>
Operation Call(void (WmiClientWrapper::*operation)(std::vector<Record>&))
{
    return [operation](WmiClientWrapper& client) {
        // Starting with one record makes the outcomes distinct: 2 afterwards means appended, 1
        // untouched and 0 cleared.
        std::vector<Record> records(1);
        (client.*operation)(records);
        return records.size();
    };
}

// What one operation is expected to ask for and to write. The texts are spelled out in full
// because they can't be derived from the operation's name: GetPrinterDevice reports a failed query
// for Printer, and GetNetworkAdapterConfiguration shortens its own name in both texts.
struct OperationCase {
    // Only labels a failing case in the test output.
    const char* name;
    Operation call;
    // Compared exactly, so case counts: GetBaseboard asks for Win32_BaseBoard.
    const wchar_t* class_name;
    // The text up to 0x; the test appends the error code in hexadecimal.
    const wchar_t* failure;  // null: a failed query is not reported
    // The whole message, with nothing from the exception itself added.
    const wchar_t* exception;
};

const std::vector<OperationCase>& Operations()
{
    using W = WmiClientWrapper;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and the tests share one table. A new operation needs a row here and a higher count in
    // the first test.
    static const std::vector<OperationCase> cases = {
        {"GetComputerSystemProduct", Call(&W::GetComputerSystemProduct), L"Win32_ComputerSystemProduct",
         L"Query for ComputerSystemProduct failed. Error code = 0x", L"GetComputerSystemProduct Exception."},
        {"GetComputerSystem", Call(&W::GetComputerSystem), L"Win32_ComputerSystem",
         L"Query for ComputerSystem failed. Error code = 0x", L"GetComputerSystem Exception."},
        {"GetOperatingSystem", Call(&W::GetOperatingSystem), L"Win32_OperatingSystem",
         L"Query for OperatingSystem failed. Error code = 0x", L"GetOperatingSystem Exception."},
        {"GetProcessor", Call(&W::GetProcessor), L"Win32_Processor",
         L"Query for Processor failed. Error code = 0x", L"GetProcessor Exception."},
        {"GetCacheMemory", Call(&W::GetCacheMemory), L"Win32_CacheMemory",
         L"Query for CacheMemory failed. Error code = 0x", L"GetCacheMemory Exception."},
        {"GetBaseboard", Call(&W::GetBaseboard), L"Win32_BaseBoard",
         L"Query for Baseboard failed. Error code = 0x", L"GetBaseboard Exception."},
        {"GetBIOS", Call(&W::GetBIOS), L"Win32_BIOS", L"Query for BIOS failed. Error code = 0x",
         L"GetBIOS Exception."},
        {"GetPhysicalMemory", Call(&W::GetPhysicalMemory), L"Win32_PhysicalMemory",
         L"Query for PhysicalMemory failed. Error code = 0x", L"GetPhysicalMemory Exception."},
        {"GetDiskDrive", Call(&W::GetDiskDrive), L"Win32_DiskDrive",
         L"Query for DiskDrive failed. Error code = 0x", L"GetDiskDrive Exception."},
        {"GetVideoController", Call(&W::GetVideoController), L"Win32_VideoController",
         L"Query for VideoController failed. Error code = 0x", L"GetVideoController Exception."},
        {"GetDesktopMonitor", Call(&W::GetDesktopMonitor), L"Win32_DesktopMonitor",
         L"Query for DesktopMonitor failed. Error code = 0x", L"GetDesktopMonitor Exception."},
        {"GetCDROMDrive", Call(&W::GetCDROMDrive), L"Win32_CDROMDrive",
         L"Query for CDROMDrive failed. Error code = 0x", L"GetCDROMDrive Exception."},
        {"GetNetworkAdapter", Call(&W::GetNetworkAdapter), L"Win32_NetworkAdapter",
         L"Query for NetworkAdapter failed. Error code = 0x", L"GetNetworkAdapter Exception."},
        {"GetNetworkAdapterConfiguration", Call(&W::GetNetworkAdapterConfiguration),
         L"Win32_NetworkAdapterConfiguration", L"Query for NetworkAdapterConfig failed. Error code = 0x",
         L"GetNetworkAdapterConfig Exception."},
        {"GetSoundDevice", Call(&W::GetSoundDevice), L"Win32_SoundDevice",
         L"Query for SoundDevice failed. Error code = 0x", L"GetSoundDevice Exception."},
        {"GetKeyboard", Call(&W::GetKeyboard), L"Win32_Keyboard",
         L"Query for Keyboard failed. Error code = 0x", L"GetKeyboard Exception."},
        {"GetPointingDevice", Call(&W::GetPointingDevice), L"Win32_PointingDevice",
         L"Query for PointingDevice failed. Error code = 0x", L"GetPointingDevice Exception."},
        {"GetBattery", Call(&W::GetBattery), L"Win32_Battery", L"Query for Battery failed. Error code = 0x",
         L"GetBattery Exception."},
        {"GetSystemSlot", Call(&W::GetSystemSlot), L"Win32_SystemSlot",
         L"Query for SystemSlot failed. Error code = 0x", L"GetSystemSlot Exception."},
        {"GetUSBController", Call(&W::GetUSBController), L"Win32_USBController",
         L"Query for USBController failed. Error code = 0x", L"GetUSBController Exception."},
        {"GetPrinterDevice", Call(&W::GetPrinterDevice), L"Win32_Printer",
         L"Query for Printer failed. Error code = 0x", L"GetPrinterDevice Exception."},
        {"GetUserAccount", Call(&W::GetUserAccount), L"Win32_UserAccount",
         L"Query for UserAccount failed. Error code = 0x", L"GetUserAccount Exception."},
        {"GetGroup", Call(&W::GetGroup), L"Win32_Group", L"Query for Group failed. Error code = 0x",
         L"GetGroup Exception."},
        {"GetUSBHub", Call(&W::GetUSBHub), L"Win32_USBHub", L"Query for USBHub failed. Error code = 0x",
         L"GetUSBHub Exception."},
        {"GetQuickFixEngineering", Call(&W::GetQuickFixEngineering), L"Win32_QuickFixEngineering",
         L"Query for QuickFixEngineering failed. Error code = 0x", L"GetQuickFixEngineering Exception."},
        {"GetProcess", Call(&W::GetProcess), L"Win32_Process", nullptr, L"GetProcess Exception."},
        {"GetService", Call(&W::GetService), L"Win32_Service", L"Query for Service failed. Error code = 0x",
         L"GetService Exception."},
        {"GetStartupCommand", Call(&W::GetStartupCommand), L"Win32_StartupCommand",
         L"Query for StartupCommand failed. Error code = 0x", L"GetStartupCommand Exception."},
        {"GetShare", Call(&W::GetShare), L"Win32_Share", L"Query for Share failed. Error code = 0x",
         L"GetShare Exception."},
    };
    return cases;
}

TEST(OperationTextsTest, EachOperationAsksForItsClassAndAppendsOneRecordPerRow)
{
    // Guards the table itself: a row dropped by mistake would otherwise just mean fewer checks in
    // the loops below.
    ASSERT_EQ(Operations().size(), 29u);
    for (const OperationCase& operation : Operations()) {
        // Names the operation in any failure of this pass; without it, the failures of all passes
        // would look alike.
        SCOPED_TRACE(operation.name);
        // A new source for each pass, so that asked starts empty. The pointer is kept here because
        // the list is read after the call.
        auto source = std::make_shared<ScriptedSource>(ScriptedSource::Mode::kOneRow);
        // Installed before the client is created and initialised, so that the client works against
        // the scripted source. It is replaced with a new one on the next pass, as is the captured
        // output.
        wmi::ScopedRowSource installed(source);
        wmi::ScopedDebugOutputCapture debug;
        WmiClientWrapper client;
        ASSERT_TRUE(client.Initialize());
        // The record that was there before plus one for the single row.
        EXPECT_EQ(operation.call(client), 2u);
        // Exactly one query, for exactly this class; an extra query would fail here too.
        EXPECT_THAT(source->asked, ElementsAre(operation.class_name));
        EXPECT_THAT(debug.Messages(), IsEmpty());
    }
}

TEST(OperationTextsTest, AFailedQueryWritesTheClassAndCodeAndLeavesTheVector)
{
    for (const OperationCase& operation : Operations()) {
        SCOPED_TRACE(operation.name);
        wmi::ScopedRowSource installed(std::make_shared<ScriptedSource>(ScriptedSource::Mode::kFail));
        wmi::ScopedDebugOutputCapture debug;
        WmiClientWrapper client;
        ASSERT_TRUE(client.Initialize());
        // Still the one record from before: a failed query must neither add to the vector nor
        // empty it.
        EXPECT_EQ(operation.call(client), 1u);
        // 80041001 is the code of kFailed as eight hexadecimal digits, without a closing full
        // stop. GetProcess has no failure text and must stay silent.
        if (operation.failure)
            EXPECT_THAT(debug.Messages(), ElementsAre(std::wstring(operation.failure) + L"80041001"));
        else
            EXPECT_THAT(debug.Messages(), IsEmpty());
    }
}

// The source throws in the middle of the query. The operation has to catch this itself, since an
// exception that escaped would fail the test before the checks below were reached.
TEST(OperationTextsTest, AnExceptionEndsTheOperationWithItsText)
{
    for (const OperationCase& operation : Operations()) {
        SCOPED_TRACE(operation.name);
        wmi::ScopedRowSource installed(std::make_shared<ScriptedSource>(ScriptedSource::Mode::kThrow));
        wmi::ScopedDebugOutputCapture debug;
        WmiClientWrapper client;
        ASSERT_TRUE(client.Initialize());
        EXPECT_EQ(operation.call(client), 1u);
        // Only the operation's own text appears: neither the failed query text nor the message
        // carried by the exception. GetProcess, silent on a failed query, does report here.
        EXPECT_THAT(debug.Messages(), ElementsAre(operation.exception));
    }
}

}  // namespace
}  // namespace velqo::os
