/*
 * Builds adapter and IP configuration rows for the interfaces listed in sys/class/net. Link
 * attributes come from small text files there, while addresses come from getifaddrs, grouped by
 * interface name and joined to the folder listing by that name. A ScopedInterfaceAddresses object
 * can put a fixed address table in place of the system's; that table is the state shared between
 * calls, and a mutex guards it. Adapter rows do not use addresses at all.
 */
#include "platform/wmi/linux_network_rows.h"

#include "platform/wmi/decimal_text.h"
#include "platform/wmi/system_files.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cctype>
#include <mutex>
#include <optional>

namespace velqo {
namespace wmi {

namespace {

constexpr unsigned kLoopbackType = 772;  // ARPHRD_LOOPBACK
constexpr unsigned kEthernetType = 1;    // ARPHRD_ETHER
constexpr unsigned kFlagUp = 0x1;        // IFF_UP

std::string Net(const std::string& name, const char* attribute)
{
    return files::ReadLine("sys/class/net/" + name + "/" + attribute);
}

// Reads up to the first character that is not a hex digit: "0x1003" gives 4099, and an empty text
// gives 0.
std::uint64_t HexNumber(const std::string& text)
{
    std::string digits = StartsWith(text, "0x") ? text.substr(2) : text;
    std::uint64_t value = 0;
    for (char c : digits) {
        int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                : -1;
        // Stops before a multiplication by 16 would push bits out at the top, keeping the digits
        // read so far.
        if (digit < 0 || value > (~std::uint64_t{0} >> 4))
            break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

// The query layer's connection states: 2 connected, 7 media disconnected.
std::uint16_t ConnectionStatus(const std::string& name)
{
    std::string state = Net(name, "operstate");
    // Some drivers, the loopback among them, do not track their state and report "unknown"; the
    // carrier flag decides for those.
    if (state == "up" || (state == "unknown" && Net(name, "carrier") == "1"))
        return 2;
    return 7;
}

Row AdapterRow(const std::string& name)
{
    std::string driver = files::LinkName("sys/class/net/" + name + "/device/driver");
    // Virtual interfaces have no driver link, so their own name serves as the description.
    std::string description = driver.empty() ? name : driver;
    std::uint64_t type = ParseUnsignedPrefix(Net(name, "type"));
    std::uint64_t flags = HexNumber(Net(name, "flags"));
    std::string speed = Net(name, "speed");  // Mb/s; unreadable or -1 while the link is down
    // Parsed as signed so that "-1" stays negative and fails the range test below; an unreadable
    // speed gives 0 and fails it too.
    std::int64_t megabits = ParseDecimalPrefix(speed);

    Row row;
    row.Set(L"Caption", TextValue(description));
    row.Set(L"Description", TextValue(description));
    row.Set(L"Manufacturer", TextValue(PciVendorName(Net(name, "device/vendor"))));
    row.Set(L"Name", TextValue(name));
    if (type == kEthernetType) {
        row.Set(L"AdapterType", Variant::String(L"Ethernet 802.3"));
        row.Set(L"AdapterTypeID", Variant::UInt16(0));
    }
    row.Set(L"DeviceID", TextValue(Net(name, "ifindex")));
    row.Set(L"GUID", TextValue(name));
    row.Set(L"MACAddress", TextValue(NormalizeMacAddress(Net(name, "address"))));
    row.Set(L"NetConnectionID", type == kLoopbackType ? Variant::Null() : TextValue(name));
    row.Set(L"ProductName", TextValue(description));
    row.Set(L"ServiceName", TextValue(driver));
    // Converts to bits per second: 1000 becomes "1000000000". The upper bound also drops a reading
    // such as 4294967295, which is -1 seen as unsigned.
    if (megabits > 0 && megabits < 100000000)
        row.Set(L"Speed", Variant::String(std::to_wstring(megabits * 1000000)));
    row.Set(L"NetConnectionStatus", Variant::UInt16(ConnectionStatus(name)));
    // This is the administrative switch, separate from the link: an enabled interface with no
    // cable still has connection status 7.
    row.Set(L"NetEnabled", Variant::Bool((flags & kFlagUp) != 0));
    row.Set(L"PhysicalAdapter", Variant::Bool(IsPhysicalInterface(name)));
    return row;
}

std::mutex g_addresses_lock;
// Unset means that the system is asked. A table that is set but empty means that no interface has
// an address.
std::optional<InterfaceAddressTable> g_addresses;

// Returns a copy, so callers work on a stable table without holding the lock, and the system query
// runs outside it.
InterfaceAddressTable CurrentAddresses()
{
    {
        std::lock_guard<std::mutex> guard(g_addresses_lock);
        if (g_addresses)
            return *g_addresses;
    }
    return SystemInterfaceAddresses();
}

std::string AddressText(int family, const void* address)
{
    // Sized for the longest IPv6 text, which leaves room for IPv4 as well.
    char text[INET6_ADDRSTRLEN] = {};
    return ::inet_ntop(family, address, text, sizeof text) ? std::string(text) : std::string();
}

int PrefixLength(const in6_addr& mask)
{
    int bits = 0;
    for (unsigned char byte : mask.s6_addr) {
        // Counts the leading one bits of each byte by shifting them out at the top: 0xFF adds 8,
        // 0xF0 adds 4 and 0 adds nothing. A mask of eight 0xFF bytes gives 64.
        for (; byte & 0x80; byte = static_cast<unsigned char>(byte << 1))
            ++bits;
    }
    return bits;
}

std::optional<InterfaceAddress> AddressOf(const ifaddrs& entry)
{
    // getifaddrs lists interfaces without an address with a null pointer here.
    if (entry.ifa_addr == nullptr)
        return std::nullopt;
    if (entry.ifa_addr->sa_family == AF_INET) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry.ifa_addr);
        const auto* mask = reinterpret_cast<const sockaddr_in*>(entry.ifa_netmask);
        return InterfaceAddress{AddressText(AF_INET, &address->sin_addr),
                                mask ? AddressText(AF_INET, &mask->sin_addr) : std::string()};
    }
    if (entry.ifa_addr->sa_family == AF_INET6) {
        const auto* address = reinterpret_cast<const sockaddr_in6*>(entry.ifa_addr);
        const auto* mask = reinterpret_cast<const sockaddr_in6*>(entry.ifa_netmask);
        return InterfaceAddress{AddressText(AF_INET6, &address->sin6_addr),
                                mask ? std::to_string(PrefixLength(mask->sin6_addr)) : std::string()};
    }
    // Other families, such as the link-layer entries, carry no IP address.
    return std::nullopt;
}

Row ConfigurationRow(const std::string& name, const std::vector<InterfaceAddress>& addresses)
{
    std::string driver = files::LinkName("sys/class/net/" + name + "/device/driver");
    std::string description = driver.empty() ? name : driver;
    const auto index = static_cast<std::int32_t>(ParseDecimalPrefix(Net(name, "ifindex")));
    std::vector<std::wstring> listed, subnets;
    // Both lists grow together, empty subnets included, so that the same position in each belongs
    // to the same address.
    for (const InterfaceAddress& address : addresses) {
        listed.push_back(Widen(address.address));
        subnets.push_back(Widen(address.subnet));
    }

    Row row;
    row.Set(L"Caption", TextValue(description));
    row.Set(L"Description", TextValue(description));
    row.Set(L"Index", Variant::Int32(index));
    row.Set(L"InterfaceIndex", Variant::Int32(index));
    row.Set(L"IPAddress", listed.empty() ? Variant::Null() : Variant::StringArray(listed));
    row.Set(L"IPSubnet", subnets.empty() ? Variant::Null() : Variant::StringArray(subnets));
    // Means that the interface has at least one address; it says nothing about the link.
    row.Set(L"IPEnabled", Variant::Bool(!listed.empty()));
    row.Set(L"MACAddress", TextValue(NormalizeMacAddress(Net(name, "address"))));
    row.Set(L"ServiceName", TextValue(driver));
    return row;
}

}  // namespace

std::vector<Row> NetworkAdapterConfigurationRows()
{
    // Fetched once, so that all rows describe the same moment.
    const InterfaceAddressTable addresses = CurrentAddresses();
    std::vector<Row> rows;
    for (const std::string& name : files::List("sys/class/net")) {
        if (!files::Exists("sys/class/net/" + name + "/type"))
            continue;
        const auto found = addresses.find(name);
        rows.push_back(ConfigurationRow(
            name, found == addresses.end() ? std::vector<InterfaceAddress>() : found->second));
    }
    return rows;
}

InterfaceAddressTable SystemInterfaceAddresses()
{
    InterfaceAddressTable table;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return table;
    // IPv6 addresses are collected apart so that each interface lists its IPv4 addresses first,
    // whatever order the system returns them in.
    InterfaceAddressTable version6;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        const std::optional<InterfaceAddress> address = AddressOf(*entry);
        if (!address || address->address.empty())
            continue;
        (entry->ifa_addr->sa_family == AF_INET ? table : version6)[entry->ifa_name].push_back(*address);
    }
    ::freeifaddrs(interfaces);
    // Indexing also creates the entry for an interface that has only IPv6 addresses.
    for (auto& [name, list] : version6)
        table[name].insert(table[name].end(), list.begin(), list.end());
    return table;
}

ScopedInterfaceAddresses::ScopedInterfaceAddresses(InterfaceAddressTable table)
{
    std::lock_guard<std::mutex> guard(g_addresses_lock);
    g_addresses = std::move(table);
}

ScopedInterfaceAddresses::~ScopedInterfaceAddresses()
{
    // Clears the table instead of restoring an earlier one, so these objects must not be nested:
    // the end of an inner one would end the outer one's effect too.
    std::lock_guard<std::mutex> guard(g_addresses_lock);
    g_addresses.reset();
}

bool IsPhysicalInterface(const std::string& name)
{
    // The device link is there only for interfaces backed by a bus device; loopback and bridges
    // lack it.
    return files::Exists("sys/class/net/" + name + "/device");
}

std::string NormalizeMacAddress(const std::string& address)
{
    std::string upper;
    bool all_zero = true;
    for (char c : Trim(address)) {
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        if (c != '0' && c != ':')
            all_zero = false;
    }
    // An address of zeros, as the loopback has, counts as none. An empty input takes the same
    // path, since nothing cleared the flag.
    return all_zero ? std::string() : upper;
}

std::vector<Row> NetworkAdapterRows()
{
    std::vector<Row> rows;
    for (const std::string& name : files::List("sys/class/net")) {
        if (files::Exists("sys/class/net/" + name + "/type"))  // skips bonding_masters and other files
            rows.push_back(AdapterRow(name));
    }
    return rows;
}

}  // namespace wmi
}  // namespace velqo
