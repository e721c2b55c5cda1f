#pragma once

#include <QObject>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace velqo {

// The device-change events a window registers for, with the codes the
// window message carries.
inline constexpr int kDeviceArrival = 0x8000;
inline constexpr int kDeviceRemoveComplete = 0x8004;

// The event of a udev action: "add" is an arrival, "remove" a removal;
// anything else (bind, change, ...) is 0.
int DeviceEventFromAction(const char* action);

// Reports USB devices plugged in or pulled out, as udev announces them once
// it has set them up, on the thread that owns the notifier (through its
// event loop). Without a udev monitor (no netlink in a container, say) it
// reports nothing and says so once in the debug log.
class UsbDeviceNotifier : public QObject {
    Q_OBJECT
public:
    explicit UsbDeviceNotifier(QObject* parent = nullptr);
    ~UsbDeviceNotifier() override;

    bool IsListening() const { return monitor_ != nullptr; }

signals:
    // kDeviceArrival or kDeviceRemoveComplete.
    void DeviceEvent(int event);

private:
    void OnReadable();
    void Release();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* readable_ = nullptr;
};

}  // namespace velqo
