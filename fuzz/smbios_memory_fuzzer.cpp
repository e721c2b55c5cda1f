// Arbitrary bytes as the firmware's structure table (sys/firmware/dmi/tables
// /DMI): splitting it and reading the memory devices never crashes, hangs or
// reads outside the table, and every module that comes out has a size and
// goes through the inventory reader into a record whose numbers match it.
#include "hostprobe/wmi_client_wrapper.h"
#include "platform/wmi/debug_output.h"
#include "platform/wmi/decimal_text.h"
#include "platform/wmi/linux_memory_rows.h"
#include "platform/wmi/row_source.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velqo;
    const std::string table(reinterpret_cast<const char*>(data), size);
    std::vector<wmi::Row> rows = wmi::ParseSmbiosMemoryDevices(table);
    // A memory device structure is at least 0x0E bytes plus its terminator.
    if (rows.size() > size / 0x10)
        std::abort();

    auto source = std::make_shared<wmi::FixedRowSource>();
    source->AddClass(L"Win32_PhysicalMemory");
    for (const wmi::Row& row : rows)
        source->AddRow(L"Win32_PhysicalMemory", row);
    wmi::ScopedRowSource installed(source);
    wmi::ScopedDebugOutputCapture debug;
    os::WmiClientWrapper client;
    if (!client.Initialize())
        std::abort();
    std::vector<os::PhysicalMemory> modules;
    client.GetPhysicalMemory(modules);
    if (modules.size() != rows.size() || !debug.Messages().empty())
        std::abort();
    for (const os::PhysicalMemory& module : modules) {
        if (module.CapacityValue <= 0 || module.CapacityValue != wmi::ParseDecimalPrefix(module.Capacity))
            std::abort();
    }
    return 0;
}
