#pragma once

#include "platform/wmi/row.h"

#include <map>
#include <string>
#include <vector>

namespace velqo {
namespace wmi {

// One row per interface of sys/class/net. The interface name is both the
// connection name (NetConnectionID) and the adapter's identifier (GUID);
// the loopback interface has no connection name, as it has none on the
// query layer's home system. PhysicalAdapter is true when the interface
// sits on hardware (has a device link).
std::vector<Row> NetworkAdapterRows();

// The addressing of each interface of sys/class/net that has a MAC
// address: Index and InterfaceIndex are the ifindex, the adapter's
// DeviceID, which ties the two classes together as on the query layer's
// home system; IPAddress lists the interface's IPv4 addresses, then its
// IPv6 ones, with their masks in IPSubnet ("255.255.255.0", "64").
std::vector<Row> NetworkAdapterConfigurationRows();

struct InterfaceAddress {
    std::string address;
    std::string subnet;
};
// Addresses by interface name, IPv4 before IPv6.
using InterfaceAddressTable = std::map<std::string, std::vector<InterfaceAddress>>;

// This machine's interface addresses (they live in the kernel, not below
// the providers' root).
InterfaceAddressTable SystemInterfaceAddresses();

// Puts a table in place of the machine's for its lifetime, so a fixture
// tree can have addresses.
class ScopedInterfaceAddresses {
public:
    explicit ScopedInterfaceAddresses(InterfaceAddressTable table);
    ~ScopedInterfaceAddresses();
    ScopedInterfaceAddresses(const ScopedInterfaceAddresses&) = delete;
    ScopedInterfaceAddresses& operator=(const ScopedInterfaceAddresses&) = delete;
};

// Whether sys/class/net/<name> sits on hardware.
bool IsPhysicalInterface(const std::string& name);

// "02:fc:00:00:00:01" → "02:FC:00:00:00:01"; "" for an all-zero address.
std::string NormalizeMacAddress(const std::string& address);

}  // namespace wmi
}  // namespace velqo
