#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velqo::rtcsdk {

class EngineCore;
class DeviceCatalog;
enum class DeviceKind;

// A text the engine hands out; freed by its Release.
class RtcText {
public:
    explicit RtcText(std::string text) : text_(std::move(text)) {}
    const char* c_str() const { return text_.c_str(); }
    size_t length() const { return text_.size(); }
    void Release() { delete this; }

private:
    std::string text_;
};

// The engine's private parameters: settings by key, values as JSON.
class RtcParameters {
public:
    explicit RtcParameters(std::shared_ptr<EngineCore> core);
    int SetBool(const char* key, bool value);
    int SetInt(const char* key, int value);
    int SetString(const char* key, const char* value);
    // value: a JSON text.
    int SetObject(const char* key, const char* value);
    // One JSON object; each of its keys is a setting.
    int SetParameters(const char* json);
    // The path as the engine takes it (absolute, UTF-8); -2 for an empty one.
    int ConvertPath(const char* path, RtcText** result);
    void Release();

private:
    std::shared_ptr<EngineCore> core_;
};

// A snapshot of the devices of one kind, taken when it was enumerated.
class DeviceCollection {
public:
    struct Device {
        std::string name;
        std::string id;
    };
    explicit DeviceCollection(std::vector<Device> devices) : devices_(std::move(devices)) {}
    int GetCount() const;
    // Name and id (UTF-8, whole) of the device at index; -2 outside.
    int GetDevice(int index, std::string* name, std::string* id) const;
    void Release();

private:
    std::vector<Device> devices_;
};

// Microphones and speakers: the device in use, its volume (0 to 255) and
// mute, and the speaker test that plays a sound file until stopped.
class AudioDeviceManager {
public:
    explicit AudioDeviceManager(std::shared_ptr<EngineCore> core);
    DeviceCollection* EnumeratePlaybackDevices();
    DeviceCollection* EnumerateRecordingDevices();
    int SetPlaybackDevice(const char* id);
    int GetPlaybackDevice(std::string* id);
    int SetRecordingDevice(const char* id);
    int GetRecordingDevice(std::string* id);
    int SetPlaybackDeviceVolume(int volume);
    int GetPlaybackDeviceVolume(int* volume);
    int SetRecordingDeviceVolume(int volume);
    int GetRecordingDeviceVolume(int* volume);
    int SetPlaybackDeviceMute(bool mute);
    int GetPlaybackDeviceMute(bool* mute);
    int SetRecordingDeviceMute(bool mute);
    int GetRecordingDeviceMute(bool* mute);
    int StartPlaybackDeviceTest(const char* file);
    int StopPlaybackDeviceTest();
    void Release();

private:
    std::shared_ptr<EngineCore> core_;
};

// Cameras.
class VideoDeviceManager {
public:
    explicit VideoDeviceManager(std::shared_ptr<EngineCore> core);
    DeviceCollection* EnumerateVideoDevices();
    int SetDevice(const char* id);
    int GetDevice(std::string* id);
    void Release();

private:
    std::shared_ptr<EngineCore> core_;
};

}  // namespace velqo::rtcsdk
