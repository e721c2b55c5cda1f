#pragma once

#include "platform/wmi/row.h"

#include <vector>

namespace velqo {
namespace wmi {

// Sound cards of proc/asound/cards.
std::vector<Row> SoundDeviceRows();
// Supplies of sys/class/power_supply whose type is "Battery".
std::vector<Row> BatteryRows();
// USB devices of sys/bus/usb/devices (interfaces left out), with the
// device id "USB\VID_vvvv&PID_pppp\<serial>"; a device without a serial
// number has its bus path in that place.
std::vector<Row> UsbHubRows();

}  // namespace wmi
}  // namespace velqo
