/*
 * Turns the text of proc/cpuinfo into rows, one for each processor package. The text is cut at
 * blank lines into key/value blocks, one per logical processor, and the blocks are grouped by
 * physical id. Each group becomes a row built from its first block, with the group's size as the
 * logical processor count. Cache sizes and the top frequency come from the sysfs folder of that
 * first processor, so a package is described by one member and no totals are summed across it.
 */
#include "platform/wmi/linux_processor_rows.h"

#include "platform/wmi/decimal_text.h"
#include "platform/wmi/linux_system_rows.h"
#include "platform/wmi/system_files.h"

#include <map>
#include <string>

namespace velqo {
namespace wmi {

namespace {

using Block = std::map<std::string, std::string>;

// Blocks without a "processor" key are dropped, such as a trailing section that describes the
// board, because each kept block counts as one logical processor later.
std::vector<Block> CpuinfoBlocks(const std::string& text)
{
    std::vector<Block> blocks;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\n\n", start);
        if (end == std::string::npos)
            end = text.size();
        Block block = ParseColonPairs(text.substr(start, end - start));
        if (block.count("processor"))
            blocks.push_back(std::move(block));
        // Steps over the two newlines of the separator. After the last block this lands past the
        // end of the text, which ends the loop.
        start = end + 2;
    }
    return blocks;
}

// Keys are tried in order of preference because cpuinfo names the same fact differently by
// architecture. A key that is present but empty counts as missing, so the next one still gets its
// turn. The result is empty when none fits.
std::string Field(const Block& block, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        auto found = block.find(key);
        if (found != block.end() && !found->second.empty())
            return found->second;
    }
    return std::string();
}

// Level 2 and level 3 cache sizes of one logical processor, in KB.
void AddCacheSizes(const std::string& cpu, Row& row)
{
    std::string folder = "sys/devices/system/cpu/" + cpu + "/cache";
    for (const std::string& index : files::List(folder)) {
        // The cache folder can hold entries other than the index folders, and those have no level
        // or size to read.
        if (!StartsWith(index, "index"))
            continue;
        std::string level = files::ReadLine(folder + "/" + index + "/level");
        std::string size = files::ReadLine(folder + "/" + index + "/size");
        std::uint64_t kilobytes = ParseUnsignedPrefix(size);
        // The columns are in KB, so a size given in megabytes is scaled: "2M" becomes 2048. Other
        // sizes are taken to be in KB already.
        if (!size.empty() && size.back() == 'M')
            kilobytes *= 1024;
        if (level == "2")
            row.Set(L"L2CacheSize", Variant::UInt32(Clamp32(kilobytes)));
        else if (level == "3")
            row.Set(L"L3CacheSize", Variant::UInt32(Clamp32(kilobytes)));
    }
}

// The query layer's architecture codes.
int Architecture(const std::string& machine)
{
    if (machine == "x86_64")
        return 9;
    if (machine == "aarch64")
        return 12;
    if (StartsWith(machine, "arm"))
        return 5;
    return 0;  // x86 and everything else
}

// The caller passes the block and the sysfs folder name ("cpu4") of the same logical processor.
// The package argument is only a running number for DeviceID.
Row PackageRow(const Block& first, int package, size_t logical, const std::string& first_cpu)
{
    std::string family = Field(first, {"cpu family"});
    std::string model = Field(first, {"model"});
    std::string stepping = Field(first, {"stepping"});
    std::string name = Field(first, {"model name", "Processor", "cpu model", "cpu"});
    std::string vendor = Field(first, {"vendor_id", "vendor", "CPU implementer"});
    // With a family the caption reads like "Intel64 Family 6 Model 158 Stepping 10". Without one,
    // as on ARM, the plain name is used and no vendor prefix is added.
    std::string caption =
        family.empty() ? name : "Family " + family + " Model " + model + " Stepping " + stepping;
    if (!family.empty() && vendor == "GenuineIntel")
        caption = "Intel64 " + caption;
    else if (!family.empty() && vendor == "AuthenticAMD")
        caption = "AMD64 " + caption;
    std::uint64_t cores = ParseUnsignedPrefix(Field(first, {"cpu cores"}));
    std::uint64_t mhz = ParseUnsignedPrefix(Field(first, {"cpu MHz"}));
    std::uint64_t max_khz = ParseUnsignedPrefix(
        files::ReadLine("sys/devices/system/cpu/" + first_cpu + "/cpufreq/cpuinfo_max_freq"));
    // The padding spaces let " lm " match as a whole word even at either end of the list, and keep
    // "lahf_lm" from matching.
    std::string flags = " " + Field(first, {"flags", "Features"}) + " ";
    std::string machine = MachineName();
    // The lm flag tells what the processor can do and the machine name what the kernel runs, so a
    // 32-bit kernel on a 64-bit processor still gives 64 here.
    bool wide = flags.find(" lm ") != std::string::npos || machine == "x86_64" || machine == "aarch64";

    Row row;
    row.Set(L"Name", TextValue(name));
    row.Set(L"Caption", TextValue(caption));
    row.Set(L"Description", TextValue(caption));
    row.Set(L"DeviceID", Variant::String(L"CPU" + std::to_wstring(package)));
    row.Set(L"Manufacturer", TextValue(vendor));
    row.Set(L"CpuStatus", Variant::UInt16(1));  // enabled
    // Zero means that cpuinfo gave no core count. The logical count then stands in.
    row.Set(L"NumberOfCores", Variant::UInt32(Clamp32(cores ? cores : logical)));
    row.Set(L"NumberOfLogicalProcessors", Variant::UInt32(Clamp32(logical)));
    row.Set(L"AddressWidth", Variant::UInt16(wide ? 64 : 32));
    row.Set(L"DataWidth", Variant::UInt16(wide ? 64 : 32));
    row.Set(L"CurrentClockSpeed", Variant::UInt32(Clamp32(mhz)));
    // The sysfs figure is in kHz, so 4200000 gives 4200 MHz. Without it the current speed is
    // reported as the top speed.
    row.Set(L"MaxClockSpeed", Variant::UInt32(Clamp32(max_khz ? max_khz / 1000 : mhz)));
    AddCacheSizes(first_cpu, row);
    row.Set(L"Status", Variant::String(L"OK"));
    row.Set(L"Architecture", Variant::UInt16(static_cast<std::uint16_t>(Architecture(machine))));
    if (!family.empty()) {
        row.Set(L"Level", Variant::UInt16(static_cast<std::uint16_t>(ParseUnsignedPrefix(family) & 0xFFFF)));
        // Model goes in the high byte and stepping in the low one: model 158, stepping 10 gives
        // 158 * 256 + 10 = 40458.
        std::uint64_t revision = (ParseUnsignedPrefix(model) << 8) | (ParseUnsignedPrefix(stepping) & 0xFF);
        row.Set(L"Revision", Variant::UInt16(static_cast<std::uint16_t>(revision & 0xFFFF)));
    }
    row.Set(L"ProcessorType", Variant::UInt16(3));  // central processor
    row.Set(L"Role", Variant::String(L"CPU"));
    row.Set(L"Stepping", TextValue(stepping));
    return row;
}

}  // namespace

std::vector<Row> ProcessorRows()
{
    std::optional<std::string> text = files::Read("proc/cpuinfo");
    if (!text)
        return {};
    // Packages in the order of their first logical processor.
    std::vector<std::string> order;
    // The groups point into the blocks vector, so it must not grow, shrink or go away while they
    // are in use. Blocks without a physical id share the empty key and form one package.
    std::map<std::string, std::vector<const Block*>> packages;
    std::vector<Block> blocks = CpuinfoBlocks(*text);
    for (const Block& block : blocks) {
        std::string id = Field(block, {"physical id"});
        if (!packages.count(id))
            order.push_back(id);
        packages[id].push_back(&block);
    }
    std::vector<Row> rows;
    // DeviceID follows the position in this list, not the physical id: ids 0 and 3 become CPU0 and
    // CPU1.
    for (size_t index = 0; index < order.size(); ++index) {
        const std::vector<const Block*>& members = packages[order[index]];
        std::string first_cpu = "cpu" + Field(*members.front(), {"processor"});
        rows.push_back(PackageRow(*members.front(), static_cast<int>(index), members.size(), first_cpu));
    }
    return rows;
}

}  // namespace wmi
}  // namespace velqo
