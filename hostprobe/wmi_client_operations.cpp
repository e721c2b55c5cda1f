// The inventory operations of the reader whose records are read property by
// property: which class each one asks for and the texts it reports. The
// operations with computed fields are in wmi_client_computed_operations.cpp.
#include "hostprobe/query_texts.h"
#include "hostprobe/soft_info_win_impl.h"
#include "hostprobe/wmi_client_wrapper.h"

namespace velqo {
namespace os {

// Defines one whole member function per use, which is why the uses below carry no semicolon.
// `what` goes into the failure text, while the exception text is built from the operation's own
// name: #operation makes it a string and L## makes that string wide, so GetBIOS yields L"GetBIOS".
// Further arguments would become the field names handed to FieldReader; the uses below give none,
// so it gets an empty list.
#define VELQO_OS_PLAIN_QUERY(operation, Record, wql, what, ...)                  \
    void WmiClientWrapper::operation(std::vector<Record>& out)                   \
    {                                                                            \
        RunQuery<Record>(wql, QueryFailure(what), ExceptionText(L## #operation), \
                         FieldReader<Record>({__VA_ARGS__}), out);               \
    }

// The operation, the record type, the queried class and the reported text are separate arguments
// and may differ in spelling: GetBIOS fills Bios records from Win32_BIOS. A new plain operation
// needs its declaration in the class as well as a line here.
VELQO_OS_PLAIN_QUERY(GetComputerSystemProduct, ComputerSystemProduct,
                     L"SELECT * FROM Win32_ComputerSystemProduct", L"ComputerSystemProduct")
VELQO_OS_PLAIN_QUERY(GetComputerSystem, ComputerSystem, L"SELECT * FROM Win32_ComputerSystem",
                     L"ComputerSystem")
VELQO_OS_PLAIN_QUERY(GetCacheMemory, CacheMemory, L"SELECT * FROM Win32_CacheMemory", L"CacheMemory")
VELQO_OS_PLAIN_QUERY(GetBaseboard, Baseboard, L"SELECT * FROM Win32_BaseBoard", L"Baseboard")
VELQO_OS_PLAIN_QUERY(GetBIOS, Bios, L"SELECT * FROM Win32_BIOS", L"BIOS")
VELQO_OS_PLAIN_QUERY(GetVideoController, VideoController, L"SELECT * FROM Win32_VideoController",
                     L"VideoController")
VELQO_OS_PLAIN_QUERY(GetDesktopMonitor, DesktopMonitor, L"SELECT * FROM Win32_DesktopMonitor",
                     L"DesktopMonitor")
VELQO_OS_PLAIN_QUERY(GetCDROMDrive, CDROMDrive, L"SELECT * FROM Win32_CDROMDrive", L"CDROMDrive")
VELQO_OS_PLAIN_QUERY(GetSoundDevice, SoundDevice, L"SELECT * FROM Win32_SoundDevice", L"SoundDevice")
VELQO_OS_PLAIN_QUERY(GetKeyboard, Keyboard, L"SELECT * FROM Win32_Keyboard", L"Keyboard")
VELQO_OS_PLAIN_QUERY(GetPointingDevice, PointingDevice, L"SELECT * FROM Win32_PointingDevice",
                     L"PointingDevice")
VELQO_OS_PLAIN_QUERY(GetSystemSlot, SystemSlot, L"SELECT * FROM Win32_SystemSlot", L"SystemSlot")
VELQO_OS_PLAIN_QUERY(GetUSBController, USBController, L"SELECT * FROM Win32_USBController", L"USBController")
VELQO_OS_PLAIN_QUERY(GetUserAccount, UserAccount, L"SELECT * FROM Win32_UserAccount", L"UserAccount")
VELQO_OS_PLAIN_QUERY(GetGroup, Group, L"SELECT * FROM Win32_Group", L"Group")
VELQO_OS_PLAIN_QUERY(GetUSBHub, USBHub, L"SELECT * FROM Win32_USBHub", L"USBHub")
VELQO_OS_PLAIN_QUERY(GetQuickFixEngineering, QuickFixEngineering, L"SELECT * FROM Win32_QuickFixEngineering",
                     L"QuickFixEngineering")
VELQO_OS_PLAIN_QUERY(GetService, Service, L"SELECT * FROM Win32_Service", L"Service")
VELQO_OS_PLAIN_QUERY(GetStartupCommand, StartupCommand, L"SELECT * FROM Win32_StartupCommand",
                     L"StartupCommand")

#undef VELQO_OS_PLAIN_QUERY

void WmiClientWrapper::GetNetworkAdapterConfiguration(std::vector<NetworkAdapterConfiguration>& out)
{
    // Written out because its exception text, "GetNetworkAdapterConfig", is shorter than the
    // operation's name, from which the macro would build it. The WHERE clause leaves out
    // configurations without a hardware address.
    RunQuery<NetworkAdapterConfiguration>(
        L"SELECT * FROM Win32_NetworkAdapterConfiguration WHERE MACAddress != NULL",
        QueryFailure(L"NetworkAdapterConfig"), ExceptionText(L"GetNetworkAdapterConfig"),
        FieldReader<NetworkAdapterConfiguration>(), out);
}

void WmiClientWrapper::GetPrinterDevice(std::vector<Printer>& out)
{
    // The failure text names the record, "Printer", while the exception text carries the full
    // operation name.
    RunQuery<Printer>(L"SELECT * FROM Win32_Printer", QueryFailure(L"Printer"),
                      ExceptionText(L"GetPrinterDevice"), FieldReader<Printer>(), out);
}

// A failed process query is not reported.
void WmiClientWrapper::GetProcess(std::vector<Process>& out)
{
    // Only the failure text is left blank; the exception text is still passed on.
    RunQuery<Process>(L"SELECT * FROM Win32_Process", std::wstring(), ExceptionText(L"GetProcess"),
                      FieldReader<Process>(), out);
}

// Partitions and system drivers are never listed.
void WmiClientWrapper::GetDiskPartition(std::vector<DiskPartition>&) {}

// The vector is neither filled nor cleared, so entries a caller had in it remain, and the call
// gives no sign that nothing was looked up.
void WmiClientWrapper::GetSystemDriver(std::vector<SystemDriver>&) {}

// The installed programs replace the whole vector.
void WmiClientWrapper::GetProduct(std::vector<SoftInfoItem>& out)
{
    // Takes a route of its own: no query text, failure text or exception text is passed here, and
    // the records come from a scanner that lives only for this call. ExecuteQuery has to run
    // before GetSoftInfo is asked for the result.
    SoftInfoWinImpl scanner;
    scanner.ExecuteQuery();
    // An assignment, unlike GetIPAddress, which appends: whatever `out` held before is gone, even
    // if the scan found nothing.
    out = scanner.GetSoftInfo();
}

}  // namespace os
}  // namespace velqo
