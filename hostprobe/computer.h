/*
 * Declares the abstract inventory interface from two operation tables, so that each operation's
 * name and element type is written down once. The tables are expanded with a declaring macro: here
 * into the pure virtual functions of the two halves, and in implementing classes such as
 * ComputerProxy into matching overrides. Computer joins both halves and adds the connect step, and
 * ComputerFactory is how a caller hands over a way to make one. The table macros stay defined
 * after this header because implementers expand them again, for declarations and for function
 * bodies. A new row therefore reaches the interface and every class that expands the tables.
 */
#pragma once

#include "hostprobe/class_factory.h"
#include "hostprobe/inventory_records.h"
#include "hostprobe/soft_info_item.h"

#include <string>
#include <vector>

namespace velqo {
namespace os {

// The hardware operations in table order: X(operation, element type).
#define VELQO_OS_HARDWARE_OPERATIONS(X)                                         \
    X(GetComputerSystemProduct, ::velqo::os::ComputerSystemProduct)             \
    X(GetComputerSystem, ::velqo::os::ComputerSystem)                           \
    X(GetOperatingSystem, ::velqo::os::OperatingSystem)                         \
    X(GetProcessor, ::velqo::os::Processor)                                     \
    X(GetCacheMemory, ::velqo::os::CacheMemory)                                 \
    X(GetBaseboard, ::velqo::os::Baseboard)                                     \
    X(GetBIOS, ::velqo::os::Bios)                                               \
    X(GetPhysicalMemory, ::velqo::os::PhysicalMemory)                           \
    X(GetDiskDrive, ::velqo::os::DiskDrive)                                     \
    X(GetVideoController, ::velqo::os::VideoController)                         \
    X(GetDesktopMonitor, ::velqo::os::DesktopMonitor)                           \
    X(GetCDROMDrive, ::velqo::os::CDROMDrive)                                   \
    X(GetNetworkAdapter, ::velqo::os::NetworkAdapter)                           \
    X(GetNetworkAdapterConfiguration, ::velqo::os::NetworkAdapterConfiguration) \
    X(GetSoundDevice, ::velqo::os::SoundDevice)                                 \
    X(GetKeyboard, ::velqo::os::Keyboard)                                       \
    X(GetPointingDevice, ::velqo::os::PointingDevice)                           \
    X(GetBattery, ::velqo::os::Battery)                                         \
    X(GetSystemSlot, ::velqo::os::SystemSlot)                                   \
    X(GetUSBController, ::velqo::os::USBController)                             \
    X(GetPrinterDevice, ::velqo::os::Printer)                                   \
    X(GetIPAddress, ::std::string)                                              \
    X(GetUserAccount, ::velqo::os::UserAccount)                                 \
    X(GetGroup, ::velqo::os::Group)                                             \
    X(GetDiskPartition, ::velqo::os::DiskPartition)                             \
    X(GetUSBHub, ::velqo::os::USBHub)

// The software operations in table order.
#define VELQO_OS_SOFTWARE_OPERATIONS(X)                         \
    X(GetQuickFixEngineering, ::velqo::os::QuickFixEngineering) \
    X(GetProcess, ::velqo::os::Process)                         \
    X(GetService, ::velqo::os::Service)                         \
    X(GetStartupCommand, ::velqo::os::StartupCommand)           \
    X(GetShare, ::velqo::os::Share)                             \
    X(GetProduct, ::velqo::os::SoftInfoItem)                    \
    X(GetSystemDriver, ::velqo::os::SystemDriver)

// Turns one table row into a pure virtual function. X(GetBIOS, ::velqo::os::Bios) becomes a
// function GetBIOS that takes a std::vector of Bios by reference and returns nothing. The
// semicolon belongs to the macro because the rows follow each other with no separator. Results
// come back only through the vector, so an empty vector does not tell a failed read from a machine
// without such a device.
#define VELQO_OS_DECLARE_PURE(operation, Element) virtual void operation(std::vector<Element>& out) = 0;
// The same signature for implementing classes. The override keyword makes the compiler reject a
// declaration that no longer matches the pure one, so the two macros have to change together.
#define VELQO_OS_DECLARE_OVERRIDE(operation, Element) void operation(std::vector<Element>& out) override;

// The hardware half of the inventory. Every operation appends to the
// caller's vector (see the readers for the exceptions).
class Hardware {
public:
    // Virtual so that a reader can be deleted through a pointer to this half alone.
    virtual ~Hardware() = default;
    // Expands to one pure virtual function per row, in row order. With the usual C++ ABIs that
    // order also fixes the virtual table slots, so moving or inserting a row requires every binary
    // that shares this interface to be rebuilt.
    VELQO_OS_HARDWARE_OPERATIONS(VELQO_OS_DECLARE_PURE)
};

// The software half of the inventory.
class Software {
public:
    // Software has no base in common with Hardware, so it needs its own virtual destructor for
    // deletion through this type.
    virtual ~Software() = default;
    // The order of rows matters here as it does for the hardware half. GetProduct is the row whose
    // element type comes from soft_info_item.h instead of the inventory records.
    VELQO_OS_SOFTWARE_OPERATIONS(VELQO_OS_DECLARE_PURE)
};

// The whole inventory: connect once with Initialize, then ask.
class Computer : public Hardware, public Software {
public:
    // Success is reported through the result, and nothing in this interface makes an operation
    // wait for it. ComputerProxy, for one, forwards operations whether or not this was called or
    // returned true, so keeping the order is up to the caller.
    virtual bool Initialize() = 0;
};

// Abstract factory of inventory readers.
class ComputerFactory : public ClassFactory<Computer> {};

}  // namespace os
}  // namespace velqo
