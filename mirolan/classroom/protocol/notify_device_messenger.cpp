/*
 * Forwards each text of the device window unchanged to the NotifyMsgManager method of the same
 * name; every call needs a non-null sender_.
 */
#include "mirolan/classroom/protocol/notify_device_messenger.h"

#include "mirolan/classroom/protocol/notify_msg_manager.h"

namespace velqo {

void NotifyDeviceMessenger::SendDeviceInfo(const QString& json)
{
    sender_->SendDeviceInfo(json);
}

void NotifyDeviceMessenger::SendGetSystemInfo(const QString& json)
{
    sender_->SendGetSystemInfo(json);
}

void NotifyDeviceMessenger::SendGetDeviceInfo(const QString& json)
{
    sender_->SendGetDeviceInfo(json);
}

}  // namespace velqo
