/*
 * Describes the block devices of sys/block as disk rows or optical drive rows. Both listings walk
 * the same folder, keep devices that have a device link, and split them with one optical test, so
 * a device cannot land in both. The row builders then read the attributes by device name, with
 * fallbacks where drivers store a fact under different names. Sizes are worked out in bytes first,
 * and the geometry is derived from that figure.
 */
#include "platform/wmi/linux_storage_rows.h"

#include "platform/wmi/decimal_text.h"
#include "platform/wmi/system_files.h"

namespace velqo {
namespace wmi {

namespace {

constexpr std::uint64_t kHeads = 255;
constexpr std::uint64_t kSectorsPerTrack = 63;

std::string Block(const std::string& name, const char* attribute)
{
    return files::ReadLine("sys/block/" + name + "/" + attribute);
}

// The name prefix also catches a drive whose type attribute does not read as 5.
bool IsOptical(const std::string& name)
{
    return Block(name, "device/type") == "5" || StartsWith(name, "sr");
}

bool OnHardware(const std::string& name)
{
    return files::Exists("sys/block/" + name + "/device");
}

std::string ModelOf(const std::string& name)
{
    std::string model = Block(name, "device/model");
    return model.empty() ? Block(name, "device/name") : model;  // mmc cards call it name
}

// USB when the device path runs through a USB controller.
std::string InterfaceType(const std::string& name)
{
    // The link in sys/block leads to the device's place in the device tree, and the controllers
    // above it show up in that path. The link in sys/class/block is tried when the first gives
    // nothing.
    std::string path = files::LinkTarget("sys/block/" + name);
    if (path.empty())
        path = files::LinkTarget("sys/class/block/" + name);
    if (path.find("/usb") != std::string::npos)
        return "USB";
    return "SCSI";
}

// A partition is a subfolder that begins with the disk's name and holds a "partition" file, such
// as sda1 inside sda. The prefix test spares a lookup for folders like queue or holders.
size_t PartitionCount(const std::string& name)
{
    size_t count = 0;
    for (const std::string& entry : files::List("sys/block/" + name)) {
        if (StartsWith(entry, name) && files::Exists("sys/block/" + name + "/" + entry + "/partition"))
            ++count;
    }
    return count;
}

// 64-bit figures go into the rows as decimal text, 32-bit ones as numbers.
std::wstring Wide(std::uint64_t value)
{
    return std::to_wstring(value);
}

// The sector size is part of the divisor and must not be zero; DiskRow passes at least 512.
void AddGeometry(std::uint64_t size_bytes, std::uint32_t bytes_per_sector, Row& row)
{
    std::uint64_t cylinder_bytes = kHeads * kSectorsPerTrack * bytes_per_sector;
    // Whole cylinders only, so the totals can fall a little short of the disk. With 512-byte
    // sectors a cylinder is 255 * 63 * 512 = 8225280 bytes; a disk of 500107862016 bytes gives
    // 60801 cylinders and 976768065 sectors, not 976773168.
    std::uint64_t cylinders = size_bytes / cylinder_bytes;
    row.Set(L"SectorsPerTrack", Variant::UInt32(kSectorsPerTrack));
    row.Set(L"TotalHeads", Variant::UInt32(kHeads));
    row.Set(L"TracksPerCylinder", Variant::UInt32(kHeads));
    row.Set(L"TotalCylinders", Variant::String(Wide(cylinders)));
    row.Set(L"TotalTracks", Variant::String(Wide(cylinders * kHeads)));
    row.Set(L"TotalSectors", Variant::String(Wide(cylinders * kHeads * kSectorsPerTrack)));
}

Row DiskRow(const std::string& name)
{
    std::string model = ModelOf(name);
    std::uint64_t sectors = ParseUnsignedPrefix(Block(name, "size"));  // always 512-byte units
    std::uint64_t logical = ParseUnsignedPrefix(Block(name, "queue/logical_block_size"));
    // A missing or implausible value becomes 512. A 4096-byte sector changes BytesPerSector and
    // the geometry but not Size, which is counted in 512-byte units.
    std::uint32_t bytes_per_sector =
        logical >= 512 && logical <= 65536 ? static_cast<std::uint32_t>(logical) : 512;
    // Shifting by 9 multiplies by 512: 1000215216 sectors give 512110190592 bytes. A count that
    // would overflow is pinned to the largest 64-bit value instead of wrapping to a small size.
    std::uint64_t size = sectors > (~std::uint64_t{0} >> 9) ? ~std::uint64_t{0} : sectors << 9;
    std::string firmware = Block(name, "device/rev");
    if (firmware.empty())
        firmware = Block(name, "device/firmware_rev");
    // Some drivers keep the serial on the device, others on the block device itself, so both
    // places are tried.
    std::string serial = Block(name, "device/serial");
    if (serial.empty())
        serial = Block(name, "serial");

    Row row;
    row.Set(L"BytesPerSector", Variant::UInt32(bytes_per_sector));
    row.Set(L"Caption", TextValue(model.empty() ? name : model));
    row.Set(L"Description", Variant::String(L"Disk drive"));
    row.Set(L"DeviceID", TextValue("/dev/" + name));
    row.Set(L"FirmwareRevision", TextValue(firmware));
    row.Set(L"InterfaceType", TextValue(InterfaceType(name)));
    row.Set(L"Manufacturer", TextValue(Block(name, "device/vendor")));
    row.Set(L"MediaType",
            Variant::String(IsRemovableDisk(name) ? L"Removable Media" : L"Fixed hard disk media"));
    row.Set(L"Model", TextValue(model));
    row.Set(L"Name", TextValue("/dev/" + name));
    row.Set(L"Partitions", Variant::UInt32(static_cast<std::uint32_t>(PartitionCount(name))));
    row.Set(L"SerialNumber", TextValue(serial));
    row.Set(L"Size", Variant::String(Wide(size)));
    AddGeometry(size, bytes_per_sector, row);
    return row;
}

Row OpticalRow(const std::string& name)
{
    std::string model = ModelOf(name);
    Row row;
    row.Set(L"Caption", TextValue(model.empty() ? name : model));
    row.Set(L"Description", Variant::String(L"CD-ROM Drive"));
    row.Set(L"Drive", TextValue("/dev/" + name));
    row.Set(L"Manufacturer", TextValue(Block(name, "device/vendor")));
    row.Set(L"MediaType", Variant::String(L"CD-ROM"));
    row.Set(L"Name", TextValue(model.empty() ? name : model));
    row.Set(L"Status", Variant::String(L"OK"));
    return row;
}

}  // namespace

// Anything but "1" counts as fixed, an empty reading included.
bool IsRemovableDisk(const std::string& name)
{
    return Block(name, "removable") == "1";
}

std::vector<Row> DiskDriveRows()
{
    std::vector<Row> rows;
    for (const std::string& name : files::List("sys/block")) {
        if (OnHardware(name) && !IsOptical(name))
            rows.push_back(DiskRow(name));
    }
    return rows;
}

std::vector<Row> CdromDriveRows()
{
    std::vector<Row> rows;
    for (const std::string& name : files::List("sys/block")) {
        if (OnHardware(name) && IsOptical(name))
            rows.push_back(OpticalRow(name));
    }
    return rows;
}

}  // namespace wmi
}  // namespace velqo
