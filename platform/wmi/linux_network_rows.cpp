#include "platform/wmi/linux_network_rows.h"

#include "platform/wmi/decimal_text.h"
#include "platform/wmi/system_files.h"

#include <cctype>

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

std::uint64_t HexNumber(const std::string& text)
{
    std::string digits = StartsWith(text, "0x") ? text.substr(2) : text;
    std::uint64_t value = 0;
    for (char c : digits) {
        int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                : -1;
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
    if (state == "up" || (state == "unknown" && Net(name, "carrier") == "1"))
        return 2;
    return 7;
}

Row AdapterRow(const std::string& name)
{
    std::string driver = files::LinkName("sys/class/net/" + name + "/device/driver");
    std::string description = driver.empty() ? name : driver;
    std::uint64_t type = ParseUnsignedPrefix(Net(name, "type"));
    std::uint64_t flags = HexNumber(Net(name, "flags"));
    std::string speed = Net(name, "speed");  // Mb/s; unreadable or -1 while the link is down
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
    if (megabits > 0 && megabits < 100000000)
        row.Set(L"Speed", Variant::String(std::to_wstring(megabits * 1000000)));
    row.Set(L"NetConnectionStatus", Variant::UInt16(ConnectionStatus(name)));
    row.Set(L"NetEnabled", Variant::Bool((flags & kFlagUp) != 0));
    row.Set(L"PhysicalAdapter", Variant::Bool(IsPhysicalInterface(name)));
    return row;
}

}  // namespace

bool IsPhysicalInterface(const std::string& name)
{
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
