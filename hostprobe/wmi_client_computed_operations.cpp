// The inventory operations whose records carry fields that no property fills
// directly: numbers read from texts, scaled values, the user name, the
// virtual-adapter marks and the host addresses.
#include "hostprobe/query_texts.h"
#include "hostprobe/wmi_client_wrapper.h"
#include "platform/wmi/decimal_text.h"
#include "platform/wmi/system_files.h"
#include "platform/wmi/user_name.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <limits>

namespace velqo {
namespace os {

namespace {

// The result of Get is not checked. Callers look at the returned value instead and test it for
// null, empty or its type.
wmi::Variant Property(const wmi::ClassObject& row, const wchar_t* name)
{
    wmi::Variant value;
    row.Get(name, &value);
    return value;
}

// A numeric text, or an integer the source delivered as a number.
std::int64_t NumberOf(const wmi::Variant& value)
{
    // Text is tried first, and a value that is neither text nor an integer counts as 0, so callers
    // that must tell "missing" from 0 test the value beforehand.
    if (value.StringValue())
        return wmi::ParseDecimalPrefix(std::wstring(value.StringValue()));
    return value.IsInteger() ? value.IntegerValue() : 0;
}

// Limits instead of cutting off bits: 3000000000 becomes 2147483647, where a plain narrowing would
// turn it negative.
std::int32_t ClampTo32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void WmiClientWrapper::GetOperatingSystem(std::vector<OperatingSystem>& out)
{
    RowReader<OperatingSystem> fields = FieldReader<OperatingSystem>({L"CurrentUserName"});
    RunQuery<OperatingSystem>(
        L"SELECT * FROM Win32_OperatingSystem", QueryFailure(L"OperatingSystem"),
        ExceptionText(L"GetOperatingSystem"),
        [&](const wmi::ClassObject& row, OperatingSystem& record) {
            fields(row, record);
            // Comes from the running process's side and not from the row, so each record of the
            // query gets it the same way.
            record.CurrentUserName = wmi::Widen(wmi::CurrentUserName());
        },
        out);
}

void WmiClientWrapper::GetProcessor(std::vector<Processor>& out)
{
    RowReader<Processor> fields = FieldReader<Processor>({L"CurrentVoltage"});
    RunQuery<Processor>(
        L"SELECT * FROM Win32_Processor", QueryFailure(L"Processor"), ExceptionText(L"GetProcessor"),
        [&](const wmi::ClassObject& row, Processor& record) {
            fields(row, record);
            std::int32_t tenths = 0;
            wmi::Variant voltage = Property(row, L"CurrentVoltage");
            // A missing voltage leaves the field as the record had it; without this test it would
            // be set to 0.0 from the untouched tenths.
            if (voltage.IsNull() || voltage.IsEmpty())
                return;
            AssignProperty(voltage, tenths);
            // The property counts tenths of a volt, so 12 becomes 1.2.
            record.CurrentVoltage = static_cast<float>(static_cast<double>(tenths) / 10.0);
        },
        out);
}

void WmiClientWrapper::GetPhysicalMemory(std::vector<PhysicalMemory>& out)
{
    RowReader<PhysicalMemory> fields =
        FieldReader<PhysicalMemory>({L"CapacityValue", L"CapacityMB", L"CapacityGB"});
    RunQuery<PhysicalMemory>(
        L"SELECT * FROM Win32_PhysicalMemory", QueryFailure(L"PhysicalMemory"),
        ExceptionText(L"GetPhysicalMemory"),
        [&](const wmi::ClassObject& row, PhysicalMemory& record) {
            fields(row, record);
            // Reads the Capacity text that the field reader has just stored, so it has to follow
            // the fields call.
            record.CapacityValue = wmi::ParseDecimalPrefix(record.Capacity);
            // The detour through the unsigned type makes a value with the top bit set count as a
            // large size and not as a negative one. From here 8589934592 bytes give 8192 MB and 8
            // GB.
            double bytes = static_cast<double>(static_cast<std::uint64_t>(record.CapacityValue));
            record.CapacityMB = bytes / (1024.0 * 1024.0);
            record.CapacityGB = bytes / (1024.0 * 1024.0 * 1024.0);
        },
        out);
}

void WmiClientWrapper::GetDiskDrive(std::vector<DiskDrive>& out)
{
    RowReader<DiskDrive> fields = FieldReader<DiskDrive>(
        {L"SizeGB", L"SizeValue", L"TotalCylindersValue", L"TotalSectorsValue", L"TotalTracksValue"});
    RunQuery<DiskDrive>(
        L"SELECT * FROM Win32_DiskDrive", QueryFailure(L"DiskDrive"), ExceptionText(L"GetDiskDrive"),
        [&](const wmi::ClassObject& row, DiskDrive& record) {
            fields(row, record);
            // As with memory, the numbers are parsed from the record's own texts, which the fields
            // call must have filled first.
            record.SizeValue = wmi::ParseDecimalPrefix(record.Size);
            // Whole gigabytes of 1024 cubed, rounded down: 500107862016 bytes give 465.
            std::int64_t gigabytes = record.SizeValue / 1024 / 1024 / 1024;
            // Keeps the low 32 bits of the count; it does not clamp as ClampTo32 would.
            record.SizeGB = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(static_cast<std::uint64_t>(gigabytes) & 0xFFFFFFFF));
            record.TotalCylindersValue = wmi::ParseDecimalPrefix(record.TotalCylinders);
            record.TotalSectorsValue = wmi::ParseDecimalPrefix(record.TotalSectors);
            record.TotalTracksValue = wmi::ParseDecimalPrefix(record.TotalTracks);
        },
        out);
}

void WmiClientWrapper::GetNetworkAdapter(std::vector<NetworkAdapter>& out)
{
    RowReader<NetworkAdapter> fields = FieldReader<NetworkAdapter>({L"MaxSpeed", L"IsVirtual"});
    // The WHERE clause limits the query to adapters that have a connection name. The result is
    // kept because the marking step below depends on it.
    bool complete = RunQuery<NetworkAdapter>(
        L"SELECT * FROM Win32_NetworkAdapter WHERE NetConnectionID != NULL", QueryFailure(L"NetworkAdapter"),
        ExceptionText(L"GetNetworkAdapter"),
        [&](const wmi::ClassObject& row, NetworkAdapter& record) {
            fields(row, record);
            // NumberOf accepts the speed as text or as an integer; an adapter that reports none
            // gets 0.
            record.MaxSpeed = NumberOf(Property(row, L"MaxSpeed"));
        },
        out);
    // The marking takes the whole vector, not a single row, so it waits until the rows are in and
    // is left out when RunQuery returns false.
    if (complete)
        IsVirtualAdapter(out);
}

void WmiClientWrapper::GetBattery(std::vector<Battery>& out)
{
    RowReader<Battery> fields = FieldReader<Battery>({L"DesignVoltage"});
    RunQuery<Battery>(
        L"SELECT * FROM Win32_Battery", QueryFailure(L"Battery"), ExceptionText(L"GetBattery"),
        [&](const wmi::ClassObject& row, Battery& record) {
            fields(row, record);
            wmi::Variant voltage = Property(row, L"DesignVoltage");
            // The number is stored as it stands, without the division by ten that GetProcessor
            // does. It is limited to the 32-bit range first, and a missing voltage leaves the
            // field alone.
            if (!voltage.IsNull() && !voltage.IsEmpty())
                record.DesignVoltage = static_cast<float>(ClampTo32(NumberOf(voltage)));
        },
        out);
}

void WmiClientWrapper::GetShare(std::vector<Share>& out)
{
    RowReader<Share> fields = FieldReader<Share>({L"Type"});
    RunQuery<Share>(
        L"SELECT * FROM Win32_Share", QueryFailure(L"Share"), ExceptionText(L"GetShare"),
        [&](const wmi::ClassObject& row, Share& record) {
            fields(row, record);
            wmi::Variant type = Property(row, L"Type");
            // Only an integer type code is turned into text; for any other value record.Type stays
            // as the fields call left it.
            if (type.IsInteger())
                ShareTypeToString(static_cast<std::uint32_t>(type.IntegerValue()), record.Type);
        },
        out);
}

// The host's own IPv4 addresses, loopback left out, each once in interface order.
void WmiClientWrapper::GetIPAddress(std::vector<std::string>& out)
{
    struct ifaddrs* interfaces = nullptr;
    // On failure there is no list to free, and `out` keeps its contents.
    if (::getifaddrs(&interfaces) != 0)
        return;
    std::vector<std::string> found;
    for (struct ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        // An interface may have no address at all, so the null test has to come before the family
        // is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        // The cast is valid only because the family was found to be AF_INET just above.
        const auto* address = reinterpret_cast<const struct sockaddr_in*>(entry->ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        // The prefix test also drops 127.x.x.x addresses on an interface that lacks the loopback
        // flag.
        if (!::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) ||
            std::string(text).rfind("127.", 0) == 0)
            continue;
        // Searching the list, in place of sorting it, keeps the interface order and the first
        // occurrence of each address.
        if (std::find(found.begin(), found.end(), text) == found.end())
            found.push_back(text);
    }
    ::freeifaddrs(interfaces);
    // `found` holds copies of the texts, so the interface list could be freed before this. The
    // addresses are appended, and duplicates of entries already in `out` are not looked for.
    out.insert(out.end(), found.begin(), found.end());
}

}  // namespace os
}  // namespace velqo
