/*
 * Lists cameras, microphones and speakers as entries naming the GStreamer element that opens each,
 * joining what Qt reports with test devices set by the program or the environment. List asks the
 * system anew at each call and puts its devices before the test ones; Find takes the first match
 * in such a list, so a system device wins over a test device with the same id. mutex_ guards the
 * test entries and the flag that hides the system's devices.
 */
#include "platform/rtcsdk/device_catalog.h"

#include <QAudioDeviceInfo>
#include <QCameraInfo>

#include <cstdlib>
#include <cstring>

namespace velqo::rtcsdk {

namespace {

constexpr char kTestDevicesVariable[] = "MIROLAN_RTC_TEST_DEVICES";

std::vector<DeviceEntry> Cameras()
{
    std::vector<DeviceEntry> entries;
    for (const QCameraInfo& camera : QCameraInfo::availableCameras()) {
        const std::string id = camera.deviceName().toStdString();
        // The id is also the name the element opens the camera by, so a camera without one is left
        // out.
        if (id.empty())
            continue;
        const QString description = camera.description();
        entries.push_back({id, description.isEmpty() ? id : description.toStdString(), "v4l2src", id, false});
    }
    return entries;
}

// Qt names the device as its audio system does; the matching GStreamer
// element opens it by that name.
std::vector<DeviceEntry> AudioDevices(QAudio::Mode mode)
{
    std::vector<DeviceEntry> entries;
    for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(mode)) {
        const std::string id = device.deviceName().toStdString();
        if (id.empty())
            continue;
        // Any realm other than pulseaudio goes through ALSA: an input there gets alsasrc, an
        // output alsasink.
        const bool pulse = device.realm() == QLatin1String("pulseaudio");
        const char* element = mode == QAudio::AudioInput ? (pulse ? "pulsesrc" : "alsasrc")
                                                         : (pulse ? "pulsesink" : "alsasink");
        entries.push_back({id, id, element, id, false});
    }
    return entries;
}

}  // namespace

DeviceCatalog& DeviceCatalog::Instance()
{
    // Built at the first call, so the environment variable is read once, at that moment; changing
    // it later has no effect.
    static DeviceCatalog catalog;
    return catalog;
}

DeviceCatalog::DeviceCatalog()
{
    const char* value = std::getenv(kTestDevicesVariable);
    // Exactly "1" turns the test devices on; "true" or "01" does not.
    if (value && std::strcmp(value, "1") == 0)
        UseStandardTestDevices(true);
}

DeviceEntry DeviceCatalog::TestDevice(DeviceKind kind, std::string id, std::string name)
{
    // The device name stays empty, as the elements below work without a device.
    DeviceEntry entry{std::move(id), std::move(name), "", "", true};
    switch (kind) {
        case DeviceKind::kCamera:
            entry.element = "videotestsrc";
            break;
        case DeviceKind::kMicrophone:
            entry.element = "audiotestsrc";
            break;
        case DeviceKind::kSpeaker:
            entry.element = "fakesink";
            break;
    }
    return entry;
}

void DeviceCatalog::UseStandardTestDevices(bool use)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Clears every kind, also entries set through SetTestDevices or SetTestEntries, whether the
    // standard ones follow or not.
    test_.clear();
    if (!use)
        return;
    test_[DeviceKind::kCamera] = {TestDevice(DeviceKind::kCamera, "test-camera", "Test camera")};
    test_[DeviceKind::kMicrophone] = {
        TestDevice(DeviceKind::kMicrophone, "test-microphone", "Test microphone")};
    test_[DeviceKind::kSpeaker] = {TestDevice(DeviceKind::kSpeaker, "test-speaker", "Test speaker")};
}

void DeviceCatalog::SetTestDevices(DeviceKind kind,
                                   const std::vector<std::pair<std::string, std::string>>& devices)
{
    std::vector<DeviceEntry> entries;
    for (const auto& [id, name] : devices)
        entries.push_back(TestDevice(kind, id, name));
    // The mutex is taken in there, so it must not be held here. The new list replaces the kind's
    // old one; an empty list removes its test devices.
    SetTestEntries(kind, std::move(entries));
}

void DeviceCatalog::SetTestEntries(DeviceKind kind, std::vector<DeviceEntry> entries)
{
    std::lock_guard<std::mutex> lock(mutex_);
    test_[kind] = std::move(entries);
}

void DeviceCatalog::SetSystemDevicesListed(bool listed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    system_listed_ = listed;
}

std::vector<DeviceEntry> DeviceCatalog::SystemDevices(DeviceKind kind) const
{
    switch (kind) {
        case DeviceKind::kCamera:
            return Cameras();
        case DeviceKind::kMicrophone:
            return AudioDevices(QAudio::AudioInput);
        case DeviceKind::kSpeaker:
            return AudioDevices(QAudio::AudioOutput);
    }
    return {};
}

std::vector<DeviceEntry> DeviceCatalog::List(DeviceKind kind)
{
    bool system = false;
    std::vector<DeviceEntry> test;
    {
        // Copies what is needed under the lock and asks the system after it, so a slow device
        // search holds up no other caller. Even this read needs the lock: test_[kind] adds an
        // empty list for a kind not yet set.
        std::lock_guard<std::mutex> lock(mutex_);
        system = system_listed_;
        test = test_[kind];
    }
    std::vector<DeviceEntry> entries = system ? SystemDevices(kind) : std::vector<DeviceEntry>();
    entries.insert(entries.end(), test.begin(), test.end());
    return entries;
}

bool DeviceCatalog::Find(DeviceKind kind, const std::string& id, DeviceEntry* entry)
{
    // Each call lists the devices again, so one unplugged since an earlier List may not be found;
    // entry is then left as it was.
    for (const DeviceEntry& candidate : List(kind)) {
        if (candidate.id == id) {
            *entry = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace velqo::rtcsdk
