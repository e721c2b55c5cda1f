#pragma once

#include "hostprobe/wmi_client_wrapper.h"

#include <string>
#include <vector>

namespace velqo {
namespace os {

// The reader every caller uses: lists only adapters that sit on hardware,
// recognises virtual-machine adapters by the maker part of their MAC
// address, and lists no startup commands.
class WmiClientWrapperEx : public WmiClientWrapper {
public:
    // Appends the non-virtual adapters of the base listing.
    void GetNetworkAdapter(std::vector<NetworkAdapter>& out) override;
    // Marks adapters with a virtual-machine MAC prefix (any letter case) or
    // without hardware (PhysicalAdapter false); never clears a mark. True.
    bool IsVirtualAdapter(std::vector<NetworkAdapter>& adapters) override;
    // Lists nothing: the vector is left as it is.
    void GetStartupCommand(std::vector<StartupCommand>& out) override;

    // The MAC prefixes of virtual-machine adapters, as "00:0C:29".
    static const std::vector<std::wstring>& VirtualMacPrefixes();
    static bool HasVirtualMacPrefix(const std::wstring& mac_address);
};

}  // namespace os
}  // namespace velqo
