#pragma once

#include "mediacall/media_device.h"

#include <string>

namespace velqo {

namespace rtcsdk {
class AudioDeviceManager;
class DeviceCollection;
class RtcEngine;
}  // namespace rtcsdk

// The microphones, through the SDK's audio device manager.
class CAgoraAudInputManager : public MediaDevice {
public:
    ~CAgoraAudInputManager() override;

    // Remembers engine, queries a new device manager and enumerates the
    // recording devices; true when that gave a collection.
    bool Attach(rtcsdk::RtcEngine* engine);
    // Attaches again, then reads the device at index.
    bool DeviceAt(int index, std::wstring* name, std::wstring* id);
    bool CurrentDevice(std::wstring* id);
    int Count() const;
    rtcsdk::AudioDeviceManager* DeviceManager() const { return manager_; }
    rtcsdk::RtcEngine* Engine() const { return engine_; }
    // The collection, then the device manager.
    void Release();

private:
    rtcsdk::AudioDeviceManager* manager_ = nullptr;
    rtcsdk::DeviceCollection* collection_ = nullptr;
    rtcsdk::RtcEngine* engine_ = nullptr;
};

}  // namespace velqo
