#pragma once

#include "mediacall/media_device.h"

#include <string>

namespace velqo {

namespace rtcsdk {
class DeviceCollection;
class RtcEngine;
class VideoDeviceManager;
}  // namespace rtcsdk

// The cameras, through the SDK's video device manager.
class CAgoraCameraManager : public MediaDevice {
public:
    ~CAgoraCameraManager() override;

    // Remembers engine, queries a new device manager and enumerates the
    // cameras; true when that gave a collection.
    bool Attach(rtcsdk::RtcEngine* engine);
    // Attaches again, then reads the camera at index.
    bool DeviceAt(int index, std::wstring* name, std::wstring* id);
    bool CurrentDevice(std::wstring* id);
    int Count() const;
    rtcsdk::VideoDeviceManager* DeviceManager() const { return manager_; }
    rtcsdk::RtcEngine* Engine() const { return engine_; }
    // The collection, then the device manager.
    void Release();

private:
    rtcsdk::VideoDeviceManager* manager_ = nullptr;
    rtcsdk::DeviceCollection* collection_ = nullptr;
    rtcsdk::RtcEngine* engine_ = nullptr;
};

}  // namespace velqo
