/*
 * Builds query rows for graphics cards and connected monitors from the kernel's sys/class/drm
 * folder. That folder mixes cards with their connectors, so name tests separate the two. A card
 * row combines its device attributes with the mode of one of its connectors, and a monitor row
 * combines connector attributes with the maker and name decoded from the EDID block. ParseEdid
 * works on bytes alone and reads no files.
 */
#include "platform/wmi/linux_display_rows.h"

#include "platform/wmi/decimal_text.h"
#include "platform/wmi/system_files.h"

#include <cctype>

namespace velqo {
namespace wmi {

namespace {

constexpr const char* kDrm = "sys/class/drm/";

bool IsCard(const std::string& name)
{
    // The size test rejects a bare "card", and the digit search from position 4 rejects
    // connectors: card0 passes, card0-HDMI-A-1 does not.
    return StartsWith(name, "card") && name.size() > 4 &&
           name.find_first_not_of("0123456789", 4) == std::string::npos;
}

// A connector is named after its card: card0-HDMI-A-1.
bool IsConnector(const std::string& name)
{
    return StartsWith(name, "card") && name.find('-') != std::string::npos;
}

// The first mode of a connector ("1920x1080"), split into width and height.
bool PreferredMode(const std::string& connector, std::uint32_t* width, std::uint32_t* height)
{
    // Digits are read up to the first other character, so "1920x1080i" still gives 1920 and 1080.
    std::string mode = files::ReadLine(kDrm + connector + "/modes");
    size_t x = mode.find('x');
    if (x == std::string::npos)
        return false;
    *width = static_cast<std::uint32_t>(ParseUnsignedPrefix(mode.substr(0, x)) & 0xFFFFFFFF);
    *height = static_cast<std::uint32_t>(ParseUnsignedPrefix(mode.substr(x + 1)) & 0xFFFFFFFF);
    // Both outputs may already be written when this returns false, so callers use them only after
    // true.
    return *width && *height;
}

// The first connected connector's mode of a card, as "W x H".
std::string CardMode(const std::string& card, const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries) {
        // The dash in the prefix keeps card1 from also matching the connectors of card10.
        if (!StartsWith(entry, card + "-") || files::ReadLine(kDrm + entry + "/status") != "connected")
            continue;
        std::uint32_t width = 0, height = 0;
        if (PreferredMode(entry, &width, &height))
            return std::to_string(width) + " x " + std::to_string(height);
    }
    return std::string();
}

Row CardRow(const std::string& card, int index, const std::vector<std::string>& entries)
{
    std::string device = kDrm + card + "/device";
    std::string vendor_id = files::ReadLine(device + "/vendor");
    std::string product_id = files::ReadLine(device + "/device");
    std::string vendor = PciVendorName(vendor_id);
    std::string driver = files::LinkName(device + "/driver");
    std::string name = vendor.empty() ? driver : vendor + " " + driver;
    // Reached only when both vendor and driver are unknown.
    if (name.empty())
        name = card;
    std::string version =
        driver.empty() ? std::string() : files::ReadLine("sys/module/" + driver + "/version");
    // A missing attribute parses as 0, which leaves AdapterRAM unset. Sizes from 4 GiB up are
    // reported as 0xFFFFFFFF, the most the 32-bit property can hold.
    std::uint64_t vram = ParseUnsignedPrefix(files::ReadLine(device + "/mem_info_vram_total"));

    Row row;
    row.Set(L"AdapterCompatibility", TextValue(vendor.empty() ? vendor_id : vendor));
    if (vram)
        row.Set(L"AdapterRAM",
                Variant::UInt32(vram > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(vram)));
    row.Set(L"Caption", TextValue(name));
    row.Set(L"Description", TextValue(name));
    // Numbered by position among the cards found, not by the number in the card's name: a lone
    // card1 becomes VideoController1.
    row.Set(L"DeviceID", Variant::String(L"VideoController" + std::to_wstring(index + 1)));
    row.Set(L"DriverVersion", TextValue(version));
    row.Set(L"Name", TextValue(name));
    row.Set(L"VideoModeDescription", TextValue(CardMode(card, entries)));
    row.Set(L"VideoProcessor", TextValue(product_id.empty() ? std::string() : vendor_id + ":" + product_id));
    return row;
}

}  // namespace

EdidInfo ParseEdid(const std::string& edid)
{
    static const unsigned char kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    EdidInfo info;
    // After this test the block has at least 128 bytes, and the reads below stay under offset 126.
    if (edid.size() < 128 || edid.compare(0, 8, reinterpret_cast<const char*>(kHeader), 8) != 0)
        return info;
    // Goes through unsigned char so that bytes from 0x80 up do not turn into huge values by sign
    // extension.
    auto byte = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(edid[at])); };
    // Three 5-bit letters, high byte first, with 1 standing for A. 0x0443, for example, splits
    // into 1, 2 and 3 and gives "ABC".
    unsigned maker = (byte(8) << 8) | byte(9);
    for (int shift : {10, 5, 0}) {
        unsigned letter = (maker >> shift) & 0x1F;
        if (letter >= 1 && letter <= 26)
            info.manufacturer.push_back(static_cast<char>('A' + letter - 1));
    }
    // A letter value outside 1 to 26 was left out above, so a shorter result marks an invalid
    // code.
    if (info.manufacturer.size() != 3)
        info.manufacturer.clear();
    // Four 18-byte descriptors; a display descriptor with tag 0xFC holds the name.
    for (size_t at = 54; at + 18 <= 126; at += 18) {
        // The descriptors start at 54, 72, 90 and 108. One whose first two bytes are not both zero
        // holds a timing, not text.
        if (byte(at) != 0 || byte(at + 1) != 0 || byte(at + 3) != 0xFC)
            continue;
        std::string name;
        // The text takes at most 13 bytes, from the fifth byte of the descriptor on, and a line
        // feed ends it early.
        for (size_t i = at + 5; i < at + 18 && byte(i) != 0x0A; ++i) {
            if (std::isprint(static_cast<int>(byte(i))))
                name.push_back(static_cast<char>(byte(i)));
        }
        info.name = Trim(name);
        break;
    }
    return info;
}

std::vector<Row> VideoControllerRows()
{
    std::vector<std::string> entries = files::List("sys/class/drm");
    std::vector<Row> rows;
    for (const std::string& entry : entries) {
        // The row count before the insertion serves as the card's index; the listing is passed
        // along so that CardMode need not read the folder again.
        if (IsCard(entry))
            rows.push_back(CardRow(entry, static_cast<int>(rows.size()), entries));
    }
    return rows;
}

std::vector<Row> DesktopMonitorRows()
{
    std::vector<Row> rows;
    for (const std::string& entry : files::List("sys/class/drm")) {
        if (!IsConnector(entry) || files::ReadLine(kDrm + entry + "/status") != "connected")
            continue;
        // An unreadable or malformed EDID leaves both texts empty, so the monitor still gets a row
        // under the generic name.
        EdidInfo edid = ParseEdid(files::ReadBytes(kDrm + entry + "/edid", 32768));
        std::string name = edid.name.empty() ? "Generic PnP Monitor" : edid.name;
        Row row;
        row.Set(L"Caption", TextValue(name));
        row.Set(L"Description", TextValue(name));
        row.Set(L"MonitorManufacturer", TextValue(edid.manufacturer));
        row.Set(L"MonitorType", TextValue(name));
        row.Set(L"Name", TextValue(name));
        std::uint32_t width = 0, height = 0;
        // Width and height are set together or not at all.
        if (PreferredMode(entry, &width, &height)) {
            row.Set(L"ScreenWidth", Variant::UInt32(width));
            row.Set(L"ScreenHeight", Variant::UInt32(height));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace wmi
}  // namespace velqo
