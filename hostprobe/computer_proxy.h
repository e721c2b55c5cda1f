#pragma once

#include "hostprobe/computer.h"

#include <string>
#include <vector>

namespace velqo {
namespace os {

// The inventory as callers see it: forwards every operation to the reader
// its factory made, and owns that reader. The factory stays the caller's.
class ComputerProxy : public Computer {
public:
    explicit ComputerProxy(ComputerFactory* factory);
    ~ComputerProxy() override;
    ComputerProxy(const ComputerProxy&) = delete;
    ComputerProxy& operator=(const ComputerProxy&) = delete;

    VELQO_OS_HARDWARE_OPERATIONS(VELQO_OS_DECLARE_OVERRIDE)
    VELQO_OS_SOFTWARE_OPERATIONS(VELQO_OS_DECLARE_OVERRIDE)
    // False also when the factory made no reader.
    bool Initialize() override;

    // The first battery's DeviceID, or "未检测到电池" when there is none.
    static std::wstring GetBatteryName(const std::vector<Battery>& batteries);
    // Installed memory in units of 2^30 bytes (sum of CapacityGB).
    static double GetPhysicalMemoryTotalSize(const std::vector<PhysicalMemory>& modules);

private:
    Computer* computer_ = nullptr;
};

}  // namespace os
}  // namespace velqo
