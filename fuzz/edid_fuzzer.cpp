// Arbitrary bytes as a monitor's EDID block (written by the monitor, read
// from sys/class/drm): parsing never reads outside the block, and what it
// yields is a three-letter maker code or nothing, and a short printable name.
#include "platform/wmi/linux_display_rows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exact-size heap copy so any read past the block is caught.
    const std::string edid(reinterpret_cast<const char*>(data), size);
    const velqo::wmi::EdidInfo info = velqo::wmi::ParseEdid(edid);
    if (!info.manufacturer.empty()) {
        if (info.manufacturer.size() != 3)
            std::abort();
        for (char letter : info.manufacturer) {
            if (letter < 'A' || letter > 'Z')
                std::abort();
        }
    }
    if (info.name.size() > 13)  // one descriptor's text
        std::abort();
    for (char c : info.name) {
        if (c < 0x20 || c > 0x7E)
            std::abort();
    }
    return 0;
}
