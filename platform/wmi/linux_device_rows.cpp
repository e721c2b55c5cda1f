/*
 * Builds query rows for sound cards, batteries and USB devices from text the kernel exposes under
 * proc and sys. Each public function walks one source, a card list or a folder listing, and turns
 * the entries that pass its filter into rows. Attributes are read one by one, and an empty text
 * counts as absent: it selects a fallback value, leaves a property unset or drops the entry.
 */
#include "platform/wmi/linux_device_rows.h"

#include "platform/wmi/decimal_text.h"
#include "platform/wmi/system_files.h"

#include <cctype>

namespace velqo {
namespace wmi {

namespace {

std::string Supply(const std::string& name, const char* attribute)
{
    return files::ReadLine("sys/class/power_supply/" + name + "/" + attribute);
}

// The query layer's battery chemistry codes.
std::uint16_t Chemistry(const std::string& technology)
{
    if (technology == "Li-ion")
        return 6;
    if (technology == "Li-poly")
        return 8;
    if (technology == "NiMH")
        return 5;
    if (technology == "NiCd")
        return 4;
    return 2;  // unknown
}

// The folder name, such as BAT0, stands in for a missing model and for a missing device id, so
// both properties have a source even when the battery describes itself poorly.
Row BatteryRow(const std::string& name)
{
    std::string model = Supply(name, "model_name");
    std::uint64_t design_microvolts = ParseUnsignedPrefix(Supply(name, "voltage_min_design"));
    std::uint64_t full_microwatt_hours = ParseUnsignedPrefix(Supply(name, "energy_full"));
    std::string capacity = Supply(name, "capacity");

    Row row;
    row.Set(L"Name", TextValue(model.empty() ? name : model));
    row.Set(L"Caption", Variant::String(L"Internal Battery"));
    row.Set(L"Description", Variant::String(L"Internal Battery"));
    // Serial, manufacturer and model are joined without separators; the folder name is used only
    // when all three are empty.
    std::string device_id = Supply(name, "serial_number") + Supply(name, "manufacturer") + model;
    row.Set(L"DeviceID", TextValue(device_id.empty() ? name : device_id));
    // The kernel gives microvolts, so 11400000 becomes "11400". A missing or zero reading leaves
    // the property unset.
    if (design_microvolts)
        row.Set(L"DesignVoltage", Variant::String(std::to_wstring(design_microvolts / 1000)));  // mV
    // Tests the text and not the number, so that a flat battery reading "0" is still reported as 0
    // percent.
    if (!capacity.empty())
        row.Set(L"EstimatedChargeRemaining",
                Variant::UInt16(static_cast<std::uint16_t>(ParseUnsignedPrefix(capacity) & 0xFFFF)));
    row.Set(L"Status", Variant::String(L"OK"));
    row.Set(L"Chemistry", Variant::UInt16(Chemistry(Supply(name, "technology"))));
    // 50000000 microwatt-hours become 50000; the clamp comes after the division, so only the final
    // figure has to fit 32 bits.
    if (full_microwatt_hours)
        row.Set(L"FullChargeCapacity", Variant::UInt32(Clamp32(full_microwatt_hours / 1000)));  // mWh
    return row;
}

std::string UpperHex(const std::string& text)
{
    std::string upper;
    // The cast to unsigned char is needed because std::toupper is undefined for negative char
    // values.
    for (char c : text)
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return upper;
}

// A device id keeps its serial as one backslash-free part.
std::string SafeSerial(const std::string& serial)
{
    // A serial "A\B" becomes "A_B", so splitting the device id at backslashes still gives three
    // parts.
    std::string safe;
    for (char c : serial)
        safe.push_back(c == '\\' ? '_' : c);
    return safe;
}

}  // namespace

std::vector<Row> SoundDeviceRows()
{
    std::optional<std::string> text = files::Read("proc/asound/cards");
    std::vector<Row> rows;
    if (!text)
        return rows;
    size_t start = 0;
    while (start < text->size()) {
        // A last line without a newline runs to the end of the text; start then passes the size
        // and ends the loop.
        size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        std::string line = text->substr(start, end - start);
        start = end + 1;
        // " 0 [PCH            ]: HDA-Intel - HDA Intel PCH", then an indented long name.
        std::string trimmed = Trim(line);
        // The sample line gives index "0" and name "HDA Intel PCH". Lines that do not start with a
        // digit or lack the bracket pair are skipped, which also drops the long-name lines.
        size_t bracket = trimmed.find(" [");
        size_t colon = trimmed.find("]: ");
        if (trimmed.empty() || !std::isdigit(static_cast<unsigned char>(trimmed[0])) ||
            bracket == std::string::npos || colon == std::string::npos || colon < bracket)
            continue;
        std::string driver_and_name = trimmed.substr(colon + 3);
        size_t dash = driver_and_name.find(" - ");
        std::string name =
            Trim(dash == std::string::npos ? driver_and_name : driver_and_name.substr(dash + 3));
        std::string long_name;
        // Looks at the next line without moving start, so the main loop still visits it. If it is
        // another card line, its first visible character is a digit and it is not taken as a long
        // name.
        if (start < text->size()) {
            size_t next = text->find('\n', start);
            std::string following =
                text->substr(start, next == std::string::npos ? std::string::npos : next - start);
            std::string trimmed_following = Trim(following);
            // An empty following line is fine here: index 0 of an empty std::string yields NUL,
            // which is not a space.
            if (std::isspace(static_cast<unsigned char>(following[0])) && !trimmed_following.empty() &&
                !std::isdigit(static_cast<unsigned char>(trimmed_following[0])))
                long_name = trimmed_following;
        }
        // The card number also names the folder in sys/class/sound, which links this line to its
        // PCI vendor.
        std::string index = trimmed.substr(0, trimmed.find(' '));
        Row row;
        row.Set(L"Caption", TextValue(name));
        row.Set(L"Description", TextValue(long_name.empty() ? name : long_name));
        row.Set(L"Manufacturer",
                TextValue(PciVendorName(files::ReadLine("sys/class/sound/card" + index + "/device/vendor"))));
        row.Set(L"Name", TextValue(name));
        row.Set(L"ProductName", TextValue(name));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Row> BatteryRows()
{
    std::vector<Row> rows;
    for (const std::string& name : files::List("sys/class/power_supply")) {
        // The folder also lists mains adapters and other supplies, whose type differs.
        if (Supply(name, "type") == "Battery")
            rows.push_back(BatteryRow(name));
    }
    return rows;
}

std::vector<Row> UsbHubRows()
{
    std::vector<Row> rows;
    for (const std::string& name : files::List("sys/bus/usb/devices")) {
        std::string folder = "sys/bus/usb/devices/" + name + "/";
        std::string vendor = files::ReadLine(folder + "idVendor");
        std::string product = files::ReadLine(folder + "idProduct");
        // Interface folders carry a colon in their name, as in 1-2:1.0.
        if (name.find(':') != std::string::npos || vendor.empty() || product.empty())
            continue;  // an interface, not a device
        std::string serial = SafeSerial(files::ReadLine(folder + "serial"));
        std::string caption = files::ReadLine(folder + "product");
        Row row;
        row.Set(L"Caption", TextValue(caption.empty() ? "USB Device" : caption));
        // Vendor 0a1b and product 2c3d without a serial at bus path 1-2 give
        // USB\VID_0A1B&PID_2C3D\1-2. The path keeps two identical devices without serials apart.
        row.Set(L"DeviceID", TextValue("USB\\VID_" + UpperHex(vendor) + "&PID_" + UpperHex(product) + "\\" +
                                       (serial.empty() ? name : serial)));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace wmi
}  // namespace velqo
