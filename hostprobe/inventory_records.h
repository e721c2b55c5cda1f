/*
 * Defines the value types that the inventory operations hand out, each from a single list of field
 * types and names. VELQO_OS_DECLARE_RECORD expands that list once for the struct members and once
 * for each of two ForEachField overloads, so member order and visiting order always agree. Generic
 * code can thus fill, compare or print a record without naming its fields. Some quantities are
 * held in several forms, such as Capacity as text beside CapacityValue, CapacityMB and CapacityGB.
 * Nothing here keeps these in step, so code that sets one has to set the others.
 */
#pragma once

// The inventory records: plain values, one type per class that the
// inventory reads. Every deliverable that includes this header builds,
// copies and reads them with its own copy of the declaration, so the field
// order and types below are a format shared between deliverables: append
// nothing, reorder nothing. Reserved fields hold places nothing fills.

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {
namespace os {

using WideString = std::wstring;
using WideStringList = std::vector<std::wstring>;
using Int32List = std::vector<int>;
using Int8 = std::uint8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Int64 = std::int64_t;
using Number32 = std::uint32_t;  // reserved 32-bit places
using Value8 = std::uint8_t;     // reserved 8-bit place

// Joins the prefix L to a narrow string literal, so "Speed" becomes L"Speed". The ## operator does
// not expand its operand first, so this macro only works on something that is already a literal:
// given a macro name TAG, it would produce the single token LTAG.
#define VELQO_OS_WIDEN_(text) L##text
// The extra level gives the preprocessor a chance to expand the argument before the prefix is
// joined on. With TAG defined as "a", VELQO_OS_WIDEN(TAG) gives L"a".
#define VELQO_OS_WIDEN(text) VELQO_OS_WIDEN_(text)
// Turns X(Int32, Speed) into the member Int32 Speed{}. The braces matter: without them the numeric
// and bool members of a record declared as a plain local would hold indeterminate values. With
// them a field that nobody fills reads as 0, false or an empty string or list, so a reader cannot
// tell it from a real zero. The type is used as written, so it must be visible where the record is
// declared. Note that Int8 is unsigned here, unlike Int16, Int32 and Int64, and holds 0 to 255.
#define VELQO_OS_RECORD_FIELD(type, name) type name{};
// Turns X(Int32, Speed) into the call fn(L"Speed", record.Speed). It relies on the parameters of
// ForEachField being called fn and record, so those names must not change on one side only. The
// label is the exact spelling of the member, so renaming a field also changes the name that
// callers see. The # operator takes the name unexpanded while record.name is expanded as usual, so
// a macro from another header that shares a field's name would change the member but not its
// label.
#define VELQO_OS_RECORD_VISIT(type, name) fn(VELQO_OS_WIDEN(#name), record.name);

// Declares the record and ForEachField(record, fn), which calls
// fn(L"FieldName", field) for every field in declaration order.
#define VELQO_OS_DECLARE_RECORD(Record, FIELDS)             \
    struct Record {                                         \
        FIELDS(VELQO_OS_RECORD_FIELD)                       \
    };                                                      \
    template <class Fn>                                     \
    inline void ForEachField(Record& record, Fn&& fn)       \
    {                                                       \
        FIELDS(VELQO_OS_RECORD_VISIT)                       \
    }                                                       \
    template <class Fn>                                     \
    inline void ForEachField(const Record& record, Fn&& fn) \
    {                                                       \
        FIELDS(VELQO_OS_RECORD_VISIT)                       \
    }

// One object of Win32_ComputerSystemProduct.
#define VELQO_OS_COMPUTER_SYSTEM_PRODUCT_FIELDS(X) \
    X(WideString, Name)                            \
    X(WideString, UUID)                            \
    X(WideString, Vendor)                          \
    X(WideString, Version)
// Shows the pattern the later records follow. It yields a struct with four WideString members, and
// ForEachField calls fn with L"Name" first, then L"UUID", L"Vendor" and L"Version". The callable
// must accept every field type in the record, so a mixed record needs a generic lambda or a set of
// overloads. It is always called as the same object, so it can gather state across fields. A const
// record selects the overload that passes const fields. No semicolon follows, because the
// expansion ends with a function body.
VELQO_OS_DECLARE_RECORD(ComputerSystemProduct, VELQO_OS_COMPUTER_SYSTEM_PRODUCT_FIELDS)

// One object of Win32_ComputerSystem.
#define VELQO_OS_COMPUTER_SYSTEM_FIELDS(X) \
    X(Int16, CurrentTimeZone)              \
    X(WideString, Description)             \
    X(WideString, Manufacturer)            \
    X(WideString, Model)                   \
    X(WideString, SystemType)              \
    X(WideString, TotalPhysicalMemory)     \
    X(WideString, UserName)                \
    X(WideString, PrimaryOwnerName)        \
    X(WideString, Workgroup)               \
    X(WideString, Name)
VELQO_OS_DECLARE_RECORD(ComputerSystem, VELQO_OS_COMPUTER_SYSTEM_FIELDS)

// One object of Win32_OperatingSystem.
#define VELQO_OS_OPERATING_SYSTEM_FIELDS(X) \
    X(WideString, BuildNumber)              \
    X(WideString, BuildType)                \
    X(WideString, Caption)                  \
    X(WideString, CountryCode)              \
    X(WideString, CSDVersion)               \
    X(WideString, CSName)                   \
    X(Int16, CurrentTimeZone)               \
    X(WideString, Description)              \
    X(WideString, FreePhysicalMemory)       \
    X(WideString, FreeVirtualMemory)        \
    X(WideString, InstallDate)              \
    X(WideString, LastBootUpTime)           \
    X(WideString, LocalDateTime)            \
    X(WideString, Manufacturer)             \
    X(WideStringList, MUILanguages)         \
    X(WideString, Name)                     \
    X(Int32, NumberOfUsers)                 \
    X(Int32, OperatingSystemSKU)            \
    X(WideString, Organization)             \
    X(WideString, OSArchitecture)           \
    X(Int32, OSLanguage)                    \
    X(Int32, OSProductSuite)                \
    X(Int16, OSType)                        \
    X(bool, Primary)                        \
    X(Int32, ProductType)                   \
    X(WideString, RegisteredUser)           \
    X(WideString, SerialNumber)             \
    X(Int16, ServicePackMajorVersion)       \
    X(Int16, ServicePackMinorVersion)       \
    X(WideString, Status)                   \
    X(WideString, SystemDevice)             \
    X(WideString, SystemDirectory)          \
    X(WideString, SystemDrive)              \
    X(WideString, TotalVirtualMemorySize)   \
    X(WideString, TotalVisibleMemorySize)   \
    X(WideString, Version)                  \
    X(WideString, WindowsDirectory)         \
    X(WideString, CurrentUserName)
VELQO_OS_DECLARE_RECORD(OperatingSystem, VELQO_OS_OPERATING_SYSTEM_FIELDS)

// One object of Win32_Processor.
#define VELQO_OS_PROCESSOR_FIELDS(X)      \
    X(WideString, Name)                   \
    X(WideString, Caption)                \
    X(WideString, Description)            \
    X(WideString, Manufacturer)           \
    X(WideString, DeviceID)               \
    X(WideString, SocketDesignation)      \
    X(Int16, CpuStatus)                   \
    X(Int32, NumberOfCores)               \
    X(Int32, NumberOfLogicalProcessors)   \
    X(Int16, AddressWidth)                \
    X(Int16, DataWidth)                   \
    X(float, CurrentVoltage)              \
    X(Int32, ExtClock)                    \
    X(Int32, CurrentClockSpeed)           \
    X(Int32, MaxClockSpeed)               \
    X(Int16, LoadPercentage)              \
    X(Int32, L2CacheSize)                 \
    X(Int32, L3CacheSize)                 \
    X(WideString, ProcessorID)            \
    X(WideString, Status)                 \
    X(Int16, Architecture)                \
    X(Int16, Family)                      \
    X(Int32, L2CacheSpeed)                \
    X(Int16, Level)                       \
    X(WideString, OtherFamilyDescription) \
    X(Int16, ProcessorType)               \
    X(Int16, Revision)                    \
    X(WideString, Role)                   \
    X(WideString, Stepping)               \
    X(WideString, UniqueId)               \
    X(Int16, UpgradeMethod)               \
    X(WideString, Version)                \
    X(Int16, Reserved1)                   \
    X(WideString, Reserved2)              \
    X(Number32, Reserved3)                \
    X(WideString, Reserved4)              \
    X(Int16, Reserved5)
VELQO_OS_DECLARE_RECORD(Processor, VELQO_OS_PROCESSOR_FIELDS)

// One object of Win32_CacheMemory.
#define VELQO_OS_CACHE_MEMORY_FIELDS(X) \
    X(WideString, Purpose)              \
    X(Int32, MaxCacheSize)              \
    X(WideString, Status)
VELQO_OS_DECLARE_RECORD(CacheMemory, VELQO_OS_CACHE_MEMORY_FIELDS)

// One object of Win32_BaseBoard.
#define VELQO_OS_BASEBOARD_FIELDS(X)       \
    X(WideString, Name)                    \
    X(WideString, Manufacturer)            \
    X(WideString, Product)                 \
    X(WideString, SerialNumber)            \
    X(WideString, Version)                 \
    X(WideString, Status)                  \
    X(WideString, Caption)                 \
    X(float, Depth)                        \
    X(float, Height)                       \
    X(WideString, Description)             \
    X(WideString, Model)                   \
    X(WideString, OtherIdentifyingInfo)    \
    X(WideString, PartNumber)              \
    X(WideString, RequirementsDescription) \
    X(WideString, SKU)                     \
    X(WideString, SlotLayout)              \
    X(WideString, Tag)                     \
    X(float, Width)                        \
    X(WideString, Reserved1)               \
    X(Number32, Reserved2)
VELQO_OS_DECLARE_RECORD(Baseboard, VELQO_OS_BASEBOARD_FIELDS)

// One object of Win32_BIOS.
#define VELQO_OS_BIOS_FIELDS(X)      \
    X(WideString, Name)              \
    X(WideString, Manufacturer)      \
    X(WideStringList, BIOSVersion)   \
    X(WideString, ReleaseDate)       \
    X(WideString, SMBIOSBIOSVersion) \
    X(WideString, Version)           \
    X(WideString, CurrentLanguage)   \
    X(WideString, SerialNumber)      \
    X(WideString, Status)
VELQO_OS_DECLARE_RECORD(Bios, VELQO_OS_BIOS_FIELDS)

// One object of Win32_PhysicalMemory.
#define VELQO_OS_PHYSICAL_MEMORY_FIELDS(X) \
    X(WideString, BankLabel)               \
    X(WideString, Caption)                 \
    X(WideString, Capacity)                \
    X(Int64, CapacityValue)                \
    X(WideString, Description)             \
    X(WideString, DeviceLocator)           \
    X(Int16, FormFactor)                   \
    X(WideString, Manufacturer)            \
    X(Int16, MemoryType)                   \
    X(WideString, Name)                    \
    X(WideString, PartNumber)              \
    X(WideString, SerialNumber)            \
    X(Int32, Speed)                        \
    X(Int16, DataWidth)                    \
    X(Int16, TotalWidth)                   \
    X(double, CapacityMB)                  \
    X(double, CapacityGB)                  \
    X(WideString, Model)                   \
    X(WideString, OtherIdentifyingInfo)    \
    X(Int16, TypeDetail)                   \
    X(WideString, Version)                 \
    X(WideString, Reserved1)               \
    X(WideString, Reserved2)               \
    X(WideString, Reserved3)
VELQO_OS_DECLARE_RECORD(PhysicalMemory, VELQO_OS_PHYSICAL_MEMORY_FIELDS)

// One object of Win32_DiskDrive.
#define VELQO_OS_DISK_DRIVE_FIELDS(X) \
    X(WideString, Caption)            \
    X(WideString, Description)        \
    X(WideString, DeviceID)           \
    X(WideString, FirmwareRevision)   \
    X(WideString, InterfaceType)      \
    X(WideString, Manufacturer)       \
    X(WideString, MediaType)          \
    X(WideString, Model)              \
    X(WideString, Name)               \
    X(Int32, Partitions)              \
    X(Int32, SCSIBus)                 \
    X(Int16, SCSILogicalUnit)         \
    X(Int16, SCSIPort)                \
    X(Int16, SCSITargetId)            \
    X(Int32, SectorsPerTrack)         \
    X(Int32, BytesPerSector)          \
    X(WideString, SerialNumber)       \
    X(Int32, Signature)               \
    X(WideString, Size)               \
    X(Int32, SizeGB)                  \
    X(WideString, TotalCylinders)     \
    X(Int32, TotalHeads)              \
    X(WideString, TotalSectors)       \
    X(WideString, TotalTracks)        \
    X(Int32, TracksPerCylinder)       \
    X(Int64, SizeValue)               \
    X(Int64, TotalCylindersValue)     \
    X(Int64, TotalSectorsValue)       \
    X(Int64, TotalTracksValue)        \
    X(Int16, Reserved1)               \
    X(Number32, Reserved2)            \
    X(WideString, Reserved3)          \
    X(WideString, Reserved4)          \
    X(WideString, Reserved5)          \
    X(Int16, Reserved6)
VELQO_OS_DECLARE_RECORD(DiskDrive, VELQO_OS_DISK_DRIVE_FIELDS)

// One object of Win32_VideoController.
#define VELQO_OS_VIDEO_CONTROLLER_FIELDS(X) \
    X(WideString, AdapterCompatibility)     \
    X(WideString, AdapterDACType)           \
    X(Int32, AdapterRAM)                    \
    X(double, Reserved1)                    \
    X(WideString, Caption)                  \
    X(WideString, Description)              \
    X(WideString, DeviceID)                 \
    X(WideString, DriverDate)               \
    X(WideString, DriverVersion)            \
    X(Int32, MaxRefreshRate)                \
    X(Int32, MinRefreshRate)                \
    X(WideString, Name)                     \
    X(Int16, VideoArchitecture)             \
    X(Int16, VideoMemoryType)               \
    X(WideString, VideoModeDescription)     \
    X(WideString, VideoProcessor)           \
    X(Int32, MaxMemorySupported)            \
    X(Int32, MaxNumberControlled)           \
    X(Int16, ProtocolSupported)             \
    X(Int32, SpecificationVersion)          \
    X(Int16, Reserved2)                     \
    X(WideString, Reserved3)                \
    X(WideString, Reserved4)                \
    X(WideString, Reserved5)                \
    X(Int16, Reserved6)
VELQO_OS_DECLARE_RECORD(VideoController, VELQO_OS_VIDEO_CONTROLLER_FIELDS)

// One object of Win32_DesktopMonitor.
#define VELQO_OS_DESKTOP_MONITOR_FIELDS(X) \
    X(WideString, Caption)                 \
    X(WideString, Description)             \
    X(WideString, MonitorManufacturer)     \
    X(WideString, MonitorType)             \
    X(WideString, Name)                    \
    X(Int32, PixelsPerXLogicalInch)        \
    X(Int32, PixelsPerYLogicalInch)        \
    X(Int32, ScreenHeight)                 \
    X(Int32, ScreenWidth)
VELQO_OS_DECLARE_RECORD(DesktopMonitor, VELQO_OS_DESKTOP_MONITOR_FIELDS)

// One object of Win32_CDROMDrive.
#define VELQO_OS_CDROM_DRIVE_FIELDS(X) \
    X(WideString, Caption)             \
    X(WideString, Description)         \
    X(WideString, Drive)               \
    X(WideString, Manufacturer)        \
    X(WideString, MediaType)           \
    X(WideString, Name)                \
    X(WideString, Status)              \
    X(Int32, TransferRate)
VELQO_OS_DECLARE_RECORD(CDROMDrive, VELQO_OS_CDROM_DRIVE_FIELDS)

// One object of Win32_NetworkAdapter.
#define VELQO_OS_NETWORK_ADAPTER_FIELDS(X) \
    X(WideString, Caption)                 \
    X(WideString, Description)             \
    X(WideString, Manufacturer)            \
    X(WideString, Name)                    \
    X(WideString, AdapterType)             \
    X(WideString, DeviceID)                \
    X(WideString, GUID)                    \
    X(WideString, Reserved1)               \
    X(WideString, Reserved2)               \
    X(WideString, MACAddress)              \
    X(WideString, NetConnectionID)         \
    X(WideString, ProductName)             \
    X(WideString, ServiceName)             \
    X(WideString, Speed)                   \
    X(WideString, TimeOfLastReset)         \
    X(Int16, NetConnectionStatus)          \
    X(bool, NetEnabled)                    \
    X(bool, PhysicalAdapter)               \
    X(WideString, Status)                  \
    X(Int16, AdapterTypeID)                \
    X(Int32, MaxNumberControlled)          \
    X(Int64, MaxSpeed)                     \
    X(WideString, PermanentAddress)        \
    X(Int16, Reserved3)                    \
    X(Number32, Reserved4)                 \
    X(Number32, Reserved5)                 \
    X(WideString, Reserved6)               \
    X(WideString, Reserved7)               \
    X(WideString, Reserved8)               \
    X(bool, IsVirtual)
VELQO_OS_DECLARE_RECORD(NetworkAdapter, VELQO_OS_NETWORK_ADAPTER_FIELDS)

// One object of Win32_NetworkAdapterConfiguration.
#define VELQO_OS_NETWORK_ADAPTER_CONFIGURATION_FIELDS(X) \
    X(WideString, Caption)                               \
    X(WideString, DatabasePath)                          \
    X(WideStringList, DefaultIPGateway)                  \
    X(WideString, Description)                           \
    X(bool, DHCPEnabled)                                 \
    X(WideString, DHCPLeaseExpires)                      \
    X(WideString, DHCPLeaseObtained)                     \
    X(WideString, DHCPServer)                            \
    X(WideStringList, DNSDomainSuffixSearchOrder)        \
    X(bool, DNSEnabledForWINSResolution)                 \
    X(WideString, DNSHostName)                           \
    X(WideStringList, DNSServerSearchOrder)              \
    X(bool, DomainDNSRegistrationEnabled)                \
    X(bool, FullDNSRegistrationEnabled)                  \
    X(Int32List, GatewayCostMetric)                      \
    X(Int8, IGMPLevel)                                   \
    X(Int32, Index)                                      \
    X(Int32, InterfaceIndex)                             \
    X(WideStringList, IPAddress)                         \
    X(Int32, IPConnectionMetric)                         \
    X(bool, IPEnabled)                                   \
    X(bool, IPFilterSecurityEnabled)                     \
    X(WideStringList, IPSubnet)                          \
    X(bool, IPUseZeroBroadcast)                          \
    X(WideString, IPXAddress)                            \
    X(bool, IPXEnabled)                                  \
    X(WideString, MACAddress)                            \
    X(WideString, ServiceName)                           \
    X(Int32, TcpipNetbiosOptions)                        \
    X(bool, WINSEnableLMHostsLookup)
VELQO_OS_DECLARE_RECORD(NetworkAdapterConfiguration, VELQO_OS_NETWORK_ADAPTER_CONFIGURATION_FIELDS)

// One object of Win32_SoundDevice.
#define VELQO_OS_SOUND_DEVICE_FIELDS(X) \
    X(WideString, Caption)              \
    X(WideString, Description)          \
    X(WideString, Manufacturer)         \
    X(WideString, Name)                 \
    X(WideString, ProductName)
VELQO_OS_DECLARE_RECORD(SoundDevice, VELQO_OS_SOUND_DEVICE_FIELDS)

// One object of Win32_Keyboard.
#define VELQO_OS_KEYBOARD_FIELDS(X) \
    X(WideString, Caption)          \
    X(WideString, Description)      \
    X(WideString, DeviceID)         \
    X(WideString, Layout)           \
    X(WideString, Name)             \
    X(Int16, NumberOfFunctionKeys)
VELQO_OS_DECLARE_RECORD(Keyboard, VELQO_OS_KEYBOARD_FIELDS)

// One object of Win32_PointingDevice.
#define VELQO_OS_POINTING_DEVICE_FIELDS(X) \
    X(WideString, Caption)                 \
    X(WideString, Description)             \
    X(WideString, DeviceID)                \
    X(Int16, DeviceInterface)              \
    X(WideString, HardwareType)            \
    X(WideString, Manufacturer)            \
    X(WideString, Name)                    \
    X(Int8, NumberOfButtons)               \
    X(Int16, PointingType)
VELQO_OS_DECLARE_RECORD(PointingDevice, VELQO_OS_POINTING_DEVICE_FIELDS)

// One object of Win32_Battery.
#define VELQO_OS_BATTERY_FIELDS(X)     \
    X(WideString, Name)                \
    X(WideString, Caption)             \
    X(WideString, Description)         \
    X(WideString, DeviceID)            \
    X(float, DesignVoltage)            \
    X(Int16, EstimatedChargeRemaining) \
    X(Int32, EstimatedRunTime)         \
    X(WideString, Status)              \
    X(Int16, Chemistry)                \
    X(Int32, ExpectedLife)             \
    X(Int32, FullChargeCapacity)       \
    X(Int32, MaxRechargeTime)          \
    X(WideString, SmartBatteryVersion) \
    X(Int16, Reserved1)                \
    X(Int16, Reserved2)                \
    X(WideString, Reserved3)           \
    X(WideString, Reserved4)           \
    X(Int16, Reserved5)
VELQO_OS_DECLARE_RECORD(Battery, VELQO_OS_BATTERY_FIELDS)

// One object of Win32_SystemSlot.
#define VELQO_OS_SYSTEM_SLOT_FIELDS(X) \
    X(WideString, Caption)             \
    X(Int16, CurrentUsage)             \
    X(WideString, Description)         \
    X(Int16, MaxDataWidth)             \
    X(WideString, Name)                \
    X(bool, PMESignal)                 \
    X(bool, Shared)                    \
    X(WideString, SlotDesignation)     \
    X(WideString, Status)              \
    X(bool, SupportsHotPlug)           \
    X(WideString, Tag)
VELQO_OS_DECLARE_RECORD(SystemSlot, VELQO_OS_SYSTEM_SLOT_FIELDS)

// One object of Win32_USBController.
#define VELQO_OS_USB_CONTROLLER_FIELDS(X) \
    X(WideString, Caption)                \
    X(Int32, ConfigManagerErrorCode)      \
    X(bool, ConfigManagerUserConfig)      \
    X(WideString, Description)            \
    X(WideString, DeviceID)               \
    X(WideString, Manufacturer)           \
    X(WideString, Name)                   \
    X(WideString, PNPDeviceID)            \
    X(Int16, ProtocolSupported)           \
    X(WideString, Status)
VELQO_OS_DECLARE_RECORD(USBController, VELQO_OS_USB_CONTROLLER_FIELDS)

// One object of Win32_Printer.
#define VELQO_OS_PRINTER_FIELDS(X)            \
    X(Int32, Attributes)                      \
    X(Int16, AveragePagesPerMinute)           \
    X(Int32List, Capabilities)                \
    X(WideStringList, CapabilityDescriptions) \
    X(WideString, Caption)                    \
    X(bool, Default)                          \
    X(Int32, DefaultPriority)                 \
    X(Int16, DetectedErrorState)              \
    X(WideString, DeviceID)                   \
    X(bool, Direct)                           \
    X(bool, DoCompleteFirst)                  \
    X(WideString, DriverName)                 \
    X(bool, EnableBIDI)                       \
    X(bool, EnableDevQueryPrint)              \
    X(Int32, HorizontalResolution)            \
    X(Int32, JobCountSinceLastReset)          \
    X(bool, KeepPrintedJobs)                  \
    X(bool, Local)                            \
    X(WideString, Name)                       \
    X(bool, Network)                          \
    X(Int32List, PaperSizesSupported)         \
    X(WideString, PortName)                   \
    X(WideStringList, PrinterPaperNames)      \
    X(Int32, PrinterState)                    \
    X(Int16, PrinterStatus)                   \
    X(WideString, PrintJobDataType)           \
    X(WideString, PrintProcessor)             \
    X(Int32, Priority)                        \
    X(bool, Published)                        \
    X(bool, Queued)                           \
    X(bool, Shared)                           \
    X(bool, SpoolEnabled)                     \
    X(WideString, Status)                     \
    X(Int32, VerticalResolution)              \
    X(bool, WorkOffline)
VELQO_OS_DECLARE_RECORD(Printer, VELQO_OS_PRINTER_FIELDS)

// One object of Win32_UserAccount.
#define VELQO_OS_USER_ACCOUNT_FIELDS(X) \
    X(Int32, AccountType)               \
    X(WideString, Caption)              \
    X(WideString, Description)          \
    X(bool, Disabled)                   \
    X(WideString, Domain)               \
    X(WideString, FullName)             \
    X(bool, LocalAccount)               \
    X(bool, Lockout)                    \
    X(WideString, Name)                 \
    X(bool, PasswordChangeable)         \
    X(bool, PasswordExpires)            \
    X(bool, PasswordRequired)           \
    X(WideString, SID)                  \
    X(Int8, SIDType)                    \
    X(WideString, Status)
VELQO_OS_DECLARE_RECORD(UserAccount, VELQO_OS_USER_ACCOUNT_FIELDS)

// One object of Win32_Group.
#define VELQO_OS_GROUP_FIELDS(X) \
    X(WideString, Caption)       \
    X(WideString, Description)   \
    X(WideString, Domain)        \
    X(bool, LocalAccount)        \
    X(WideString, Name)          \
    X(WideString, SID)           \
    X(Int8, SIDType)             \
    X(WideString, Status)
VELQO_OS_DECLARE_RECORD(Group, VELQO_OS_GROUP_FIELDS)

// One object of Win32_USBHub.
#define VELQO_OS_USB_HUB_FIELDS(X) \
    X(WideString, Caption)         \
    X(WideString, DeviceID)
VELQO_OS_DECLARE_RECORD(USBHub, VELQO_OS_USB_HUB_FIELDS)

// One object of Win32_QuickFixEngineering.
#define VELQO_OS_QUICK_FIX_ENGINEERING_FIELDS(X) \
    X(WideString, Caption)                       \
    X(WideString, Description)                   \
    X(WideString, FixComments)                   \
    X(WideString, HotFixID)                      \
    X(WideString, InstalledBy)                   \
    X(WideString, InstalledOn)                   \
    X(WideString, ServicePackInEffect)
VELQO_OS_DECLARE_RECORD(QuickFixEngineering, VELQO_OS_QUICK_FIX_ENGINEERING_FIELDS)

// One object of Win32_Process.
#define VELQO_OS_PROCESS_FIELDS(X)     \
    X(WideString, Caption)             \
    X(WideString, CommandLine)         \
    X(WideString, CreationDate)        \
    X(WideString, Description)         \
    X(WideString, ExecutablePath)      \
    X(WideString, Handle)              \
    X(Int32, HandleCount)              \
    X(Int32, MaximumWorkingSetSize)    \
    X(Int32, MinimumWorkingSetSize)    \
    X(WideString, Name)                \
    X(WideString, OtherOperationCount) \
    X(WideString, OtherTransferCount)  \
    X(Int32, PageFaults)               \
    X(Int32, PageFileUsage)            \
    X(Int32, ParentProcessId)          \
    X(Int32, PeakPageFileUsage)        \
    X(WideString, PeakVirtualSize)     \
    X(Int32, PeakWorkingSetSize)       \
    X(Int32, Priority)                 \
    X(Int32, ProcessId)                \
    X(WideString, ReadOperationCount)  \
    X(WideString, ReadTransferCount)   \
    X(Int32, SessionId)                \
    X(Int32, ThreadCount)              \
    X(WideString, VirtualSize)         \
    X(WideString, WorkingSetSize)      \
    X(WideString, WriteOperationCount) \
    X(WideString, WriteTransferCount)
VELQO_OS_DECLARE_RECORD(Process, VELQO_OS_PROCESS_FIELDS)

// One object of Win32_Service.
#define VELQO_OS_SERVICE_FIELDS(X) \
    X(WideString, Caption)         \
    X(WideString, Description)     \
    X(bool, DesktopInteract)       \
    X(WideString, DisplayName)     \
    X(WideString, Name)            \
    X(WideString, PathName)        \
    X(Int32, ProcessId)            \
    X(WideString, ServiceType)     \
    X(WideString, StartMode)       \
    X(WideString, StartName)       \
    X(WideString, State)           \
    X(WideString, Status)
VELQO_OS_DECLARE_RECORD(Service, VELQO_OS_SERVICE_FIELDS)

// One object of Win32_StartupCommand.
#define VELQO_OS_STARTUP_COMMAND_FIELDS(X) \
    X(WideString, Caption)                 \
    X(WideString, Command)                 \
    X(WideString, Description)             \
    X(WideString, Location)                \
    X(WideString, Name)                    \
    X(WideString, User)                    \
    X(WideString, UserSID)
VELQO_OS_DECLARE_RECORD(StartupCommand, VELQO_OS_STARTUP_COMMAND_FIELDS)

// One object of Win32_Share.
#define VELQO_OS_SHARE_FIELDS(X) \
    X(bool, AllowMaximum)        \
    X(WideString, Caption)       \
    X(WideString, Description)   \
    X(Int32, MaximumAllowed)     \
    X(WideString, Name)          \
    X(WideString, Path)          \
    X(WideString, Type)          \
    X(WideString, Status)
VELQO_OS_DECLARE_RECORD(Share, VELQO_OS_SHARE_FIELDS)

// Never filled: nothing lists disk partitions.
#define VELQO_OS_DISK_PARTITION_FIELDS(X) \
    X(WideString, Reserved1)              \
    X(WideString, Reserved2)              \
    X(WideString, Reserved3)              \
    X(WideString, Reserved4)              \
    X(Number32, Reserved5)                \
    X(Number32, Reserved6)                \
    X(Number32, Reserved7)                \
    X(Number32, Reserved8)                \
    X(Number32, Reserved9)                \
    X(Number32, Reserved10)               \
    X(Value8, Reserved11)
VELQO_OS_DECLARE_RECORD(DiskPartition, VELQO_OS_DISK_PARTITION_FIELDS)

// Element type of the system-driver listing, which never lists anything.
#define VELQO_OS_SYSTEM_DRIVER_FIELDS(X) \
    X(WideString, Name)                  \
    X(WideString, DisplayName)           \
    X(WideString, PathName)              \
    X(WideString, State)
VELQO_OS_DECLARE_RECORD(SystemDriver, VELQO_OS_SYSTEM_DRIVER_FIELDS)
}  // namespace os
}  // namespace velqo
