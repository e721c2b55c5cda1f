#pragma once

#include "mirolan/support/device_info_messenger.h"

namespace velqo {

class NotifyMsgManager;

// Carries the remote device window's texts over the lesson's channel with
// the classroom's sending side (not owned; it must outlive this).
class NotifyDeviceMessenger : public DeviceInfoMessenger {
public:
    explicit NotifyDeviceMessenger(NotifyMsgManager* sender) : sender_(sender) {}

    void SendDeviceInfo(const QString& json) override;
    void SendGetSystemInfo(const QString& json) override;
    void SendGetDeviceInfo(const QString& json) override;

private:
    NotifyMsgManager* sender_;
};

}  // namespace velqo
