/*
 * Narrows the base reader to adapters on real hardware. The base listing is read into a private
 * vector and the records marked virtual are dropped on the way out, so the filter depends on the
 * marks being set by the time that listing returns.
 */
#include "hostprobe/wmi_client_wrapper_ex.h"

#include <cwctype>

namespace velqo {
namespace os {

const std::vector<std::wstring>& WmiClientWrapperEx::VirtualMacPrefixes()
{
    // VMware (three), Parallels (two), Microsoft virtual PC, Oracle VM,
    // Xen, VirtualBox.
    static const std::vector<std::wstring> prefixes = {
        L"00:05:69", L"00:0C:29", L"00:50:56", L"00:1c:14", L"00:1C:42",
        L"00:03:FF", L"00:0F:4B", L"00:16:3E", L"08:00:27",
    };
    return prefixes;
}

// Both sides are upper-cased because the table itself mixes cases: "00:0c:29:12:34:56" matches
// "00:0C:29". Separators count as characters, so "00-0C-29" does not match.
bool WmiClientWrapperEx::HasVirtualMacPrefix(const std::wstring& mac_address)
{
    for (const std::wstring& prefix : VirtualMacPrefixes()) {
        // Keeps the index below inside the address; an empty address matches nothing.
        if (mac_address.size() < prefix.size())
            continue;
        bool same = true;
        for (size_t i = 0; same && i < prefix.size(); ++i)
            same = std::towupper(mac_address[i]) == std::towupper(prefix[i]);
        if (same)
            return true;
    }
    return false;
}

bool WmiClientWrapperEx::IsVirtualAdapter(std::vector<NetworkAdapter>& adapters)
{
    for (NetworkAdapter& adapter : adapters) {
        if (HasVirtualMacPrefix(adapter.MACAddress) || !adapter.PhysicalAdapter)
            adapter.IsVirtual = true;
    }
    return true;
}

void WmiClientWrapperEx::GetNetworkAdapter(std::vector<NetworkAdapter>& out)
{
    // A separate vector leaves records already in `out` unfiltered.
    std::vector<NetworkAdapter> listed;
    WmiClientWrapper::GetNetworkAdapter(listed);
    for (const NetworkAdapter& adapter : listed) {
        if (!adapter.IsVirtual)
            out.push_back(adapter);
    }
}

void WmiClientWrapperEx::GetStartupCommand(std::vector<StartupCommand>&) {}

}  // namespace os
}  // namespace velqo
