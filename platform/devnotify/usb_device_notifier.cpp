/*
 * Turns udev's announcements about USB devices into DeviceEvent signals. The constructor opens a
 * filtered netlink monitor and watches its descriptor with a socket notifier, whose activation
 * runs OnReadable in the event loop. Release undoes whatever part of that setup exists, for a
 * failed constructor as well as for the destructor.
 */
#include "platform/devnotify/usb_device_notifier.h"

#include <QDebug>
#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

namespace velqo {

int DeviceEventFromAction(const char* action)
{
    if (!action)
        return 0;
    if (std::strcmp(action, "add") == 0)
        return kDeviceArrival;
    if (std::strcmp(action, "remove") == 0)
        return kDeviceRemoveComplete;
    return 0;
}

UsbDeviceNotifier::UsbDeviceNotifier(QObject* parent) : QObject(parent)
{
    udev_ = udev_new();
    if (udev_)
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // Whole USB devices only, not each of their interfaces, so one plug is
    // one event.
    const bool ready = monitor_ &&
                       udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device") >= 0 &&
                       udev_monitor_enable_receiving(monitor_) >= 0;
    // The && chain stops at the first failed step, so Release may find udev_ or monitor_ null.
    if (!ready) {
        qDebug() << "no udev monitor: device changes are not reported";
        Release();
        return;
    }
    readable_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(readable_, &QSocketNotifier::activated, this, &UsbDeviceNotifier::OnReadable);
}

UsbDeviceNotifier::~UsbDeviceNotifier()
{
    Release();
}

void UsbDeviceNotifier::Release()
{
    // The notifier goes first because it watches a descriptor that belongs to the monitor. Nulling
    // each pointer lets the destructor call this again after a failed setup.
    delete readable_;
    readable_ = nullptr;
    if (monitor_)
        udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_)
        udev_unref(udev_);
    udev_ = nullptr;
}

void UsbDeviceNotifier::OnReadable()
{
    // The socket is non-blocking: take every waiting device.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        // The action string belongs to the device, so it is translated before the unref.
        const int event = DeviceEventFromAction(udev_device_get_action(device));
        udev_device_unref(device);
        if (event != 0)
            emit DeviceEvent(event);
    }
}

}  // namespace velqo
