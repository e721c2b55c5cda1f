#pragma once

#include "mirolan/devicetest/device_test_engine.h"

#include <QString>

namespace velqo {

// The device list text the speaker, microphone and camera pages emit: a JSON
// array whose element k holds the first k devices (id → name) in id order,
// devices with an empty id left out, in the indented JSON form.
QString DeviceListText(const DeviceNames& devices);

}  // namespace velqo
