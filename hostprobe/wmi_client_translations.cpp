// The reader's supporting operations: virtual-adapter marks and the
// value-to-text translations.
#include "hostprobe/wmi_client_wrapper.h"
#include "platform/wmi/linux_network_rows.h"
#include "platform/wmi/system_files.h"

#include <string>

namespace velqo {
namespace os {

namespace {

// Fallback text shared by the share type and OS type translations below.
constexpr const wchar_t* kUnknown = L"未知";

}  // namespace

// The class key of the home system becomes the interface folder: each entry
// is one adapter, and it is virtual when it has no hardware below it.
bool WmiClientWrapper::IsVirtualAdapter(std::vector<NetworkAdapter>& adapters)
{
    if (!wmi::files::Exists("sys/class/net"))
        return false;
    // An adapter with no entry of its name here keeps the mark it came with, and the result is
    // still true.
    for (const std::string& name : wmi::files::List("sys/class/net")) {
        // Entry names are narrow and GUID is wide, so the name is widened once per interface
        // before the comparison.
        std::wstring id = wmi::Widen(name);
        bool is_virtual = !wmi::IsPhysicalInterface(name);
        // The scan runs through the whole list without stopping at a match, so several records
        // with one GUID are all marked. The mark is assigned both ways: an interface on hardware
        // clears an earlier true.
        for (NetworkAdapter& adapter : adapters) {
            if (adapter.GUID == id)
                adapter.IsVirtual = is_virtual;
        }
    }
    return true;
}

bool WmiClientWrapper::ShareTypeToString(std::uint32_t type, std::wstring& text)
{
    // The last four keys are the first four with the top bit set: 0x80000001 is 1, the print
    // queue, in its management form. Matching is on the full value, so the bit is not masked off
    // first.
    static const std::pair<std::uint32_t, const wchar_t*> kTypes[] = {
        {0u, L"磁盘驱动器"},
        {1u, L"打印队列"},
        {2u, L"设备"},
        {3u, L"IPC"},
        {0x80000000u, L"磁盘驱动器管理"},
        {0x80000001u, L"打印队列管理"},
        {0x80000002u, L"设备管理"},
        {0x80000003u, L"IPC管理"},
    };
    bool known = false;
    for (const auto& entry : kTypes) {
        if (entry.first == type) {
            text = entry.second;
            known = true;
            break;
        }
    }
    // Reached for known and unknown types alike. Type 7 with an empty `text` gives the fallback
    // and false; type 7 with "abc" already in `text` keeps "abc" and also gives false.
    if (text.empty())
        text = kUnknown;
    return known;
}

// The position in the table is the code, so an entry can't be removed or moved without renaming
// every code after it. Code 18 gives "WINNT" and 36 gives "LINUX"; code 0 gives the table's own
// "Unknown", not the fallback.
void WmiClientWrapper::OSTypeValueToString(std::uint32_t value, std::wstring& text)
{
    // Indexed by value; 27 has no name.
    static const wchar_t* const kNames[] = {
        L"Unknown",
        L"Other",
        L"MACROS",
        L"ATTUNIX",
        L"DGUX",
        L"DECNT",
        L"Digital UNIX",
        L"OpenVMS",
        L"HPUX",
        L"AIX",
        L"MVS",
        L"OS400",
        L"OS/2",
        L"JavaVM",
        L"MSDOS",
        L"WIN3x",
        L"WIN95",
        L"WIN98",
        L"WINNT",
        L"WINCE",
        L"NCR3000",
        L"NetWare",
        L"OSF",
        L"DC/OS",
        L"Reliant UNIX",
        L"SCO UnixWare",
        L"SCO OpenServer",
        nullptr,
        L"IRIX",
        L"Solaris",
        L"SunOS",
        L"U6000",
        L"ASERIES",
        L"TandemNSK",
        L"TandemNT",
        L"BS2000",
        L"LINUX",
        L"Lynx",
        L"XENIX",
        L"VM/ESA",
        L"Interactive UNIX",
        L"BSDUNIX",
        L"FreeBSD",
        L"NetBSD",
        L"GNU Hurd",
        L"OS9",
        L"MACH Kernel",
        L"Inferno",
        L"QNX",
        L"EPOC",
        L"IxWorks",
        L"VxWorks",
        L"MiNT",
        L"BeOS",
        L"HP MPE",
        L"NextStep",
        L"PalmPilot",
        L"Rhapsody",
    };
    constexpr std::uint32_t kCount = sizeof kNames / sizeof kNames[0];
    // The bound is tested before the table is read: the table has 58 entries, so 57 is the last
    // valid index and 58 becomes null. Code 27 is in range but null as well, and both end in the
    // fallback.
    const wchar_t* name = value < kCount ? kNames[value] : nullptr;
    text = name ? name : kUnknown;
}

void WmiClientWrapper::OSLanguageValueToString(std::uint32_t, std::wstring&) {}

}  // namespace os
}  // namespace velqo
