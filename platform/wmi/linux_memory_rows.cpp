/*
 * Reports memory figures from two sources: the kernel's meminfo text and the firmware's SMBIOS
 * table. The table is first split into structures with their own copies of the data, and each
 * memory device of known size then becomes a row. When that gives no rows, a single row is built
 * from the kernel's total. Both parsers take plain strings, so they can run without the system
 * files.
 */
#include "platform/wmi/linux_memory_rows.h"

#include "platform/wmi/decimal_text.h"
#include "platform/wmi/system_files.h"

#include <map>

namespace velqo {
namespace wmi {

namespace {

std::uint64_t Kilobytes(const std::map<std::string, std::string>& pairs, const char* key)
{
    // Clamped so that the byte count (× 1024) still fits.
    constexpr std::uint64_t kLargest = ~std::uint64_t{0} >> 10;
    // A missing key counts as 0. The unit needs no handling, since parsing "16384 kB" stops after
    // the digits.
    auto found = pairs.find(key);
    std::uint64_t value = found == pairs.end() ? 0 : ParseUnsignedPrefix(found->second);
    return value > kLargest ? kLargest : value;
}

// One structure of the table: its formatted part and its strings.
struct SmbiosStructure {
    std::uint8_t type = 0;
    std::string formatted;
    std::vector<std::string> strings;

    // An offset past the end reads as 0. Tables from older firmware have shorter structures, so
    // callers use Has where a missing field must be told apart from a real zero.
    unsigned Byte(size_t offset) const
    {
        return offset < formatted.size() ? static_cast<std::uint8_t>(formatted[offset]) : 0;
    }
    unsigned Word(size_t offset) const { return Byte(offset) | (Byte(offset + 1) << 8); }
    // Low byte first, like Word: the bytes 01 02 03 04 give 0x04030201.
    std::uint32_t Dword(size_t offset) const
    {
        return Word(offset) | (static_cast<std::uint32_t>(Word(offset + 2)) << 16);
    }
    bool Has(size_t offset, size_t width) const { return offset + width <= formatted.size(); }
    // Strings are numbered from 1; 0 means none.
    std::string String(size_t offset) const
    {
        // A number beyond the stored strings also gives an empty text.
        unsigned number = Byte(offset);
        return number >= 1 && number <= strings.size() ? Trim(strings[number - 1]) : std::string();
    }
};

std::vector<SmbiosStructure> SplitStructures(const std::string& table)
{
    std::vector<SmbiosStructure> structures;
    size_t at = 0;
    // Four bytes are the smallest header: type, length and a two-byte handle.
    while (at + 4 <= table.size()) {
        SmbiosStructure structure;
        structure.type = static_cast<std::uint8_t>(table[at]);
        size_t length = static_cast<std::uint8_t>(table[at + 1]);
        // The length byte covers the header too, so less than 4 is impossible. This check also
        // keeps the loop moving forward.
        if (length < 4 || at + length > table.size())
            break;  // malformed: nothing after it can be trusted
        structure.formatted = table.substr(at, length);
        size_t strings = at + length;
        // The explicit length 2 matters, because a string built from the literal alone would stop
        // at its first NUL. A structure without strings has the pair right after its formatted
        // part.
        size_t end = table.find(std::string("\0\0", 2), strings);
        if (end == std::string::npos)
            break;
        size_t start = strings;
        while (start < end) {
            // There is a NUL at end itself, so this search succeeds and stops there at the latest.
            // For "AB", NUL, "CD", NUL, NUL it stores AB and CD, and start then passes end.
            size_t stop = table.find('\0', start);
            structure.strings.push_back(table.substr(start, stop - start));
            start = stop + 1;
        }
        at = end + 2;
        if (structure.type == 127)
            break;  // end of table
        structures.push_back(std::move(structure));
    }
    return structures;
}

// Installed size in bytes; 0 for an empty slot or an unknown size.
std::uint64_t ModuleBytes(const SmbiosStructure& device)
{
    unsigned size = device.Word(0x0C);
    // Has to come before the 0x8000 test, because 0xFFFF has that bit set too.
    if (size == 0 || size == 0xFFFF)
        return 0;
    // 0x7FFF says the size is in the extended field, in megabytes: 32768 there gives 32 GiB.
    if (size == 0x7FFF && device.Has(0x1C, 4))
        return static_cast<std::uint64_t>(device.Dword(0x1C) & 0x7FFFFFFF) << 20;
    // The top bit switches the unit to kilobytes: 0x8200 is 512 KB, or 524288 bytes. Without it,
    // 8192 means 8 GiB.
    if (size & 0x8000)
        return static_cast<std::uint64_t>(size & 0x7FFF) << 10;
    return static_cast<std::uint64_t>(size) << 20;
}

// The firmware's memory type codes → the query layer's MemoryType values.
int QueryMemoryType(unsigned smbios_type)
{
    switch (smbios_type) {
        case 0x12:
            return 20;  // DDR
        case 0x13:
            return 21;  // DDR2
        case 0x14:
            return 22;  // DDR2 FB-DIMM
        case 0x18:
            return 24;  // DDR3
        default:
            return 0;  // unknown to the enumeration
    }
}

Row MemoryRow(std::uint64_t bytes)
{
    Row row;
    row.Set(L"Caption", Variant::String(L"Physical Memory"));
    row.Set(L"Description", Variant::String(L"Physical Memory"));
    row.Set(L"Name", Variant::String(L"Physical Memory"));
    row.Set(L"Capacity", Variant::String(std::to_wstring(bytes)));
    return row;
}

void SetWidth(Row& row, const wchar_t* name, unsigned width)
{
    // 0xFFFF means unknown, and 0 is also what Word returns for a missing field.
    if (width != 0 && width != 0xFFFF)
        row.Set(name, Variant::UInt16(static_cast<std::uint16_t>(width)));
}

}  // namespace

MemInfo ParseMemInfo(const std::string& text)
{
    std::map<std::string, std::string> pairs = ParseColonPairs(text);
    MemInfo info;
    info.total_kb = Kilobytes(pairs, "MemTotal");
    if (pairs.count("MemAvailable"))
        info.available_kb = Kilobytes(pairs, "MemAvailable");
    else
        info.available_kb =
            Kilobytes(pairs, "MemFree") + Kilobytes(pairs, "Buffers") + Kilobytes(pairs, "Cached");
    // Keeps available at or below total, so that subtracting the two cannot wrap around in
    // unsigned arithmetic. The swap figures get the same treatment.
    if (info.available_kb > info.total_kb)
        info.available_kb = info.total_kb;
    info.swap_total_kb = Kilobytes(pairs, "SwapTotal");
    info.swap_free_kb = Kilobytes(pairs, "SwapFree");
    if (info.swap_free_kb > info.swap_total_kb)
        info.swap_free_kb = info.swap_total_kb;
    return info;
}

MemInfo ReadMemInfo()
{
    std::optional<std::string> text = files::Read("proc/meminfo");
    return text ? ParseMemInfo(*text) : MemInfo();
}

std::vector<Row> ParseSmbiosMemoryDevices(const std::string& table)
{
    std::vector<Row> rows;
    for (const SmbiosStructure& device : SplitStructures(table)) {
        // A structure too short to hold the size field says nothing about its module.
        if (device.type != 17 || !device.Has(0x0C, 2))
            continue;
        std::uint64_t bytes = ModuleBytes(device);
        if (bytes == 0)
            continue;
        Row row = MemoryRow(bytes);
        SetWidth(row, L"TotalWidth", device.Word(0x08));
        SetWidth(row, L"DataWidth", device.Word(0x0A));
        // Passed on as the firmware gives it, whereas the memory type below needs translating.
        row.Set(L"FormFactor", Variant::UInt16(static_cast<std::uint16_t>(device.Byte(0x0E))));
        row.Set(L"DeviceLocator", TextValue(device.String(0x10)));
        row.Set(L"BankLabel", TextValue(device.String(0x11)));
        row.Set(L"MemoryType",
                Variant::UInt16(static_cast<std::uint16_t>(QueryMemoryType(device.Byte(0x12)))));
        row.Set(L"TypeDetail", Variant::UInt16(static_cast<std::uint16_t>(device.Word(0x13))));
        if (device.Has(0x15, 2) && device.Word(0x15) != 0)
            row.Set(L"Speed", Variant::UInt32(device.Word(0x15)));
        // One length test covers the three string numbers, the last of which is at 0x1A.
        if (device.Has(0x1B, 1)) {
            row.Set(L"Manufacturer", TextValue(device.String(0x17)));
            row.Set(L"SerialNumber", TextValue(device.String(0x18)));
            row.Set(L"PartNumber", TextValue(device.String(0x1A)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Row> PhysicalMemoryRows()
{
    std::string table = files::ReadBytes("sys/firmware/dmi/tables/DMI", 1 << 20);
    std::vector<Row> rows = ParseSmbiosMemoryDevices(table);
    if (!rows.empty())
        return rows;
    MemInfo memory = ReadMemInfo();
    // With no total either, the result is empty rather than a module of zero bytes.
    if (memory.total_kb == 0)
        return rows;
    return {MemoryRow(memory.total_kb * 1024)};
}

}  // namespace wmi
}  // namespace velqo
