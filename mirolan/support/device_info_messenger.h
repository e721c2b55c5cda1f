#pragma once

#include <QString>

namespace velqo {

// What the remote device window sends to a participant over the lesson's
// channel; the classroom's messenger carries it (codes "103", "100", "101").
// Each call takes the JSON text to send.
class DeviceInfoMessenger {
public:
    virtual ~DeviceInfoMessenger() = default;

    virtual void SendDeviceInfo(const QString& json) = 0;
    virtual void SendGetSystemInfo(const QString& json) = 0;
    virtual void SendGetDeviceInfo(const QString& json) = 0;
};

}  // namespace velqo
