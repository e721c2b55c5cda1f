#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace velqo::rtcsdk {

enum class DeviceKind { kCamera, kMicrophone, kSpeaker };

// One device and how the media pipelines open it: a GStreamer element and
// the value of its "device" property (empty: the element's default).
struct DeviceEntry {
    std::string id;
    std::string name;
    std::string element;
    std::string device;
    bool test = false;
};

// The devices of this machine, from QtMultimedia, followed by the test
// devices that stand in where a machine has none (tests, CI, containers).
// Test devices are never added silently: MIROLAN_RTC_TEST_DEVICES=1 in the
// environment, or SetTestDevices, chooses them.
//   camera      colour bars (GStreamer's videotestsrc)
//   microphone  a 440 Hz tone at half of full scale
//   speaker     a sink that plays in real time and discards
class DeviceCatalog {
public:
    static DeviceCatalog& Instance();

    std::vector<DeviceEntry> List(DeviceKind kind);
    // The entry of id, false when no device of kind has it.
    bool Find(DeviceKind kind, const std::string& id, DeviceEntry* entry);

    // Replaces the test devices of kind by devices with these ids and names
    // (each opens as the kind's test device).
    void SetTestDevices(DeviceKind kind, const std::vector<std::pair<std::string, std::string>>& devices);
    // Replaces the test devices of kind by these entries as given (a device
    // that cannot open, for the tests of what follows).
    void SetTestEntries(DeviceKind kind, std::vector<DeviceEntry> entries);
    // The standard test devices of every kind, or none.
    void UseStandardTestDevices(bool use);

    // Whether the QtMultimedia devices are listed (tests turn them off so a
    // machine's own devices cannot change their outcome).
    void SetSystemDevicesListed(bool listed);

    static DeviceEntry TestDevice(DeviceKind kind, std::string id, std::string name);

private:
    DeviceCatalog();
    std::vector<DeviceEntry> SystemDevices(DeviceKind kind) const;

    std::mutex mutex_;
    bool system_listed_ = true;
    std::map<DeviceKind, std::vector<DeviceEntry>> test_;
};

}  // namespace velqo::rtcsdk
