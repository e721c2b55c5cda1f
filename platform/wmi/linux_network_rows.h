#pragma once

#include "platform/wmi/row.h"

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

// Whether sys/class/net/<name> sits on hardware.
bool IsPhysicalInterface(const std::string& name);

// "02:fc:00:00:00:01" → "02:FC:00:00:00:01"; "" for an all-zero address.
std::string NormalizeMacAddress(const std::string& address);

}  // namespace wmi
}  // namespace velqo
