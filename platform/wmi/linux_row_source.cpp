/*
 * Answers a query by looking its class name up in a fixed table and calling the function stored
 * there. The table is constant and nothing is cached, so a provider runs again on each matching
 * query. The result code tells a class that has no objects here from a class that is not in the
 * table.
 */
#include "platform/wmi/linux_row_source.h"

#include "platform/wmi/linux_device_rows.h"
#include "platform/wmi/linux_display_rows.h"
#include "platform/wmi/linux_memory_rows.h"
#include "platform/wmi/linux_network_rows.h"
#include "platform/wmi/linux_processor_rows.h"
#include "platform/wmi/linux_storage_rows.h"
#include "platform/wmi/linux_system_rows.h"

namespace velqo {
namespace wmi {

namespace {

using Provider = std::vector<Row> (*)();

// Gives a known class a successful but empty answer. Without an entry the same query would end in
// kInvalidClass.
std::vector<Row> NoRows()
{
    return {};
}

struct ClassProvider {
    const wchar_t* class_name;
    Provider provider;
};

// A new class needs one entry here, with a function that takes no arguments and returns its rows.
// The search stops at the first matching name, so a second entry for the same name would not be
// reached.
const ClassProvider kProviders[] = {
    {L"Win32_ComputerSystemProduct", ComputerSystemProductRows},
    {L"Win32_ComputerSystem", ComputerSystemRows},
    {L"Win32_OperatingSystem", OperatingSystemRows},
    {L"Win32_Processor", ProcessorRows},
    {L"Win32_BaseBoard", BaseBoardRows},
    {L"Win32_BIOS", BiosRows},
    {L"Win32_PhysicalMemory", PhysicalMemoryRows},
    {L"Win32_DiskDrive", DiskDriveRows},
    {L"Win32_VideoController", VideoControllerRows},
    {L"Win32_DesktopMonitor", DesktopMonitorRows},
    {L"Win32_CDROMDrive", CdromDriveRows},
    {L"Win32_NetworkAdapter", NetworkAdapterRows},
    {L"Win32_NetworkAdapterConfiguration", NetworkAdapterConfigurationRows},
    {L"Win32_SoundDevice", SoundDeviceRows},
    {L"Win32_Battery", BatteryRows},
    {L"Win32_USBHub", UsbHubRows},
    // Asked for by the inventory but not read on this system.
    {L"Win32_CacheMemory", NoRows},
    {L"Win32_Keyboard", NoRows},
    {L"Win32_PointingDevice", NoRows},
    {L"Win32_SystemSlot", NoRows},
    {L"Win32_USBController", NoRows},
    {L"Win32_Printer", NoRows},
    {L"Win32_UserAccount", NoRows},
    {L"Win32_Group", NoRows},
    {L"Win32_QuickFixEngineering", NoRows},
    {L"Win32_Process", NoRows},
    {L"Win32_Service", NoRows},
    {L"Win32_StartupCommand", NoRows},
    {L"Win32_Share", NoRows},
};

}  // namespace

// The property list is ignored: rows come back with whatever columns the provider set.
HResult LinuxRowSource::Query(const std::wstring& class_name, const std::vector<std::wstring>&,
                              std::vector<Row>* rows)
{
    if (!rows)
        return kInvalidArg;
    for (const ClassProvider& entry : kProviders) {
        if (!NamesEqual(class_name, entry.class_name))
            continue;
        // If the provider throws, the assignment has not happened yet, so the caller's vector
        // keeps its former contents, as it does for an unknown class.
        try {
            *rows = entry.provider();
        } catch (...) {
            return kFailed;  // out of memory and the like: the query fails, the caller goes on
        }
        return kOk;
    }
    return kInvalidClass;
}

}  // namespace wmi
}  // namespace velqo
