#pragma once

#include <string>
#include <vector>

namespace velqo {

// Serial numbers of connected USB devices of one model.
class UsbDeviceId {
public:
    virtual ~UsbDeviceId() = default;
    // Appends the serial of every device whose vendor-and-product part
    // equals `filter` ("VID_058F&PID_6387").
    virtual void GetSerialNumbers(const std::wstring& filter, std::vector<std::wstring>& serials);

    // The parts of a device id "USB\VID_058F&PID_6387\SERIAL"; false for an
    // id that does not have exactly three parts.
    static bool SplitDeviceId(const std::wstring& device_id, std::wstring* model, std::wstring* serial);
};

}  // namespace velqo
