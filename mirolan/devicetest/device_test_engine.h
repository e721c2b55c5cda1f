#pragma once

#include <QtGlobal>

#include <map>
#include <string>

namespace velqo {

// Devices as the audio/video engine lists them: id → display name, ordered
// by id.
using DeviceNames = std::map<std::wstring, std::wstring>;

// What the device-test pages ask of the audio/video engine, under the
// engine's own operation names. The pages reach the engine afresh before
// every call through GetDeviceTestEngine; where it is null (before the
// application shell has initialised the engines) a page lists no devices and
// starts no test.
class DeviceTestEngine {
public:
    virtual ~DeviceTestEngine() = default;

    virtual bool GetPlayoutDeviceInfo(DeviceNames& devices) = 0;
    virtual bool GetAudioDeviceInfo(DeviceNames& devices) = 0;
    virtual bool GetCameraDeviceInfo(DeviceNames& devices) = 0;
    virtual bool GetCameraDevice(std::wstring& id) = 0;
    virtual bool SetPlayoutDevice(const std::wstring& id) = 0;
    virtual bool SetAudioDevice(const std::wstring& id) = 0;
    virtual bool SetCameraDevice(const std::wstring& id) = 0;
    // Volumes on the engine's scale, 0 to 255.
    virtual bool GetPlayoutVolume(int* volume) = 0;
    virtual bool GetAudioVolume(int* volume) = 0;
    virtual bool SetPlayoutVolume(int volume) = 0;
    virtual bool SetAudioVolume(int volume) = 0;
    virtual bool EnableAudio(bool enable) = 0;
    // A wave file starts the speaker test with it; null stops it.
    virtual bool PlayoutTest(const char* wav_file) = 0;
    virtual bool AudioTest(bool start) = 0;
    // A native window starts the camera preview in it; 0 stops it.
    virtual bool CameraTest(quintptr view) = 0;
    virtual bool NetworkTest(bool start) = 0;
};

// The engine the pages use; null until one is installed. Not owned.
DeviceTestEngine* GetDeviceTestEngine();
void SetDeviceTestEngine(DeviceTestEngine* engine);

}  // namespace velqo
