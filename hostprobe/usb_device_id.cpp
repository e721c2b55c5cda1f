/*
 * Finds serial numbers by listing the USB hubs through a ComputerProxy and splitting each device
 * id at its backslashes. Matches are appended in hub order, and nothing is added when the proxy
 * fails to initialize.
 */
#include "hostprobe/usb_device_id.h"

#include "hostprobe/computer_proxy.h"
#include "hostprobe/wmi_client_wrapper_factory.h"

#include <memory>

namespace velqo {

bool UsbDeviceId::SplitDeviceId(const std::wstring& device_id, std::wstring* model, std::wstring* serial)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (true) {
        size_t slash = device_id.find(L'\\', start);
        parts.push_back(
            device_id.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start));
        // The last piece is already stored here, so an id ending in a backslash yields an empty
        // last part.
        if (slash == std::wstring::npos)
            break;
        start = slash + 1;
    }
    // Both outputs are written only past this test, so a refused id leaves them unchanged.
    if (parts.size() != 3 || parts[2].empty())
        return false;
    *model = parts[1];
    *serial = parts[2];
    return true;
}

void UsbDeviceId::GetSerialNumbers(const std::wstring& filter, std::vector<std::wstring>& serials)
{
    auto factory = std::make_unique<os::WmiClientWrapperExFactory>();
    // Declared after the factory whose plain pointer it receives, so it is destroyed first.
    os::ComputerProxy proxy(factory.get());
    if (!proxy.Initialize())
        return;
    std::vector<os::USBHub> hubs;
    proxy.GetUSBHub(hubs);
    for (const os::USBHub& hub : hubs) {
        std::wstring model, serial;
        if (SplitDeviceId(hub.DeviceID, &model, &serial) && model == filter)
            serials.push_back(serial);
    }
}

}  // namespace velqo
