#include "platform/rtcsdk/rtc_interfaces.h"

#include "platform/rtcsdk/engine_core.h"
#include "platform/rtcsdk/rtc_errors.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace velqo::rtcsdk {

namespace {

std::vector<DeviceCollection::Device> Devices(EngineCore& core, DeviceKind kind)
{
    std::vector<DeviceCollection::Device> devices;
    for (const DeviceEntry& entry : core.Enumerate(kind))
        devices.push_back({entry.name, entry.id});
    return devices;
}

DeviceCollection* Collection(EngineCore& core, DeviceKind kind)
{
    if (!core.Initialized())
        return nullptr;
    return new DeviceCollection(Devices(core, kind));
}

int Logged(EngineCore& core, const char* form, const char* key, std::string value, int result)
{
    core.LogParameter({form, key ? key : "", std::move(value), result});
    return result;
}

}  // namespace

// --- parameters ---

RtcParameters::RtcParameters(std::shared_ptr<EngineCore> core) : core_(std::move(core)) {}

int RtcParameters::SetBool(const char* key, bool value)
{
    return Logged(*core_, "bool", key, value ? "true" : "false", core_->SetParameter(key ? key : "", value));
}

int RtcParameters::SetInt(const char* key, int value)
{
    return Logged(*core_, "int", key, std::to_string(value), core_->SetParameter(key ? key : "", value));
}

int RtcParameters::SetString(const char* key, const char* value)
{
    const int result =
        value ? core_->SetParameter(key ? key : "", QString::fromUtf8(value)) : kRtcInvalidArgument;
    return Logged(*core_, "string", key, value ? value : "", result);
}

int RtcParameters::SetObject(const char* key, const char* value)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(value ? value : ""));
    const int result =
        document.isObject() ? core_->SetParameter(key ? key : "", document.object()) : kRtcInvalidArgument;
    return Logged(*core_, "object", key, value ? value : "", result);
}

int RtcParameters::SetParameters(const char* json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json ? json : ""));
    int result = kRtcInvalidArgument;
    if (document.isObject()) {
        result = kRtcOk;
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const int one = core_->SetParameter(it.key().toStdString(), it.value());
            if (one != kRtcOk && result == kRtcOk)
                result = one;
        }
    }
    return Logged(*core_, "parameters", "", json ? json : "", result);
}

int RtcParameters::ConvertPath(const char* path, RtcText** result)
{
    if (!result)
        return kRtcInvalidArgument;
    *result = nullptr;
    if (!core_->Initialized())
        return kRtcNotInitialized;
    if (!path || !*path)
        return kRtcInvalidArgument;
    const QString absolute = QDir::cleanPath(QFileInfo(QString::fromUtf8(path)).absoluteFilePath());
    *result = new RtcText(absolute.toStdString());
    return kRtcOk;
}

void RtcParameters::Release()
{
    delete this;
}

// --- collections ---

int DeviceCollection::GetCount() const
{
    return static_cast<int>(devices_.size());
}

int DeviceCollection::GetDevice(int index, std::string* name, std::string* id) const
{
    if (index < 0 || index >= GetCount() || !name || !id)
        return kRtcInvalidArgument;
    *name = devices_[static_cast<size_t>(index)].name;
    *id = devices_[static_cast<size_t>(index)].id;
    return kRtcOk;
}

void DeviceCollection::Release()
{
    delete this;
}

// --- audio devices ---

AudioDeviceManager::AudioDeviceManager(std::shared_ptr<EngineCore> core) : core_(std::move(core)) {}

DeviceCollection* AudioDeviceManager::EnumeratePlaybackDevices()
{
    return Collection(*core_, DeviceKind::kSpeaker);
}

DeviceCollection* AudioDeviceManager::EnumerateRecordingDevices()
{
    return Collection(*core_, DeviceKind::kMicrophone);
}

int AudioDeviceManager::SetPlaybackDevice(const char* id)
{
    return core_->SetDevice(DeviceKind::kSpeaker, id ? id : "");
}

int AudioDeviceManager::GetPlaybackDevice(std::string* id)
{
    return id ? core_->GetDevice(DeviceKind::kSpeaker, id) : kRtcInvalidArgument;
}

int AudioDeviceManager::SetRecordingDevice(const char* id)
{
    return core_->SetDevice(DeviceKind::kMicrophone, id ? id : "");
}

int AudioDeviceManager::GetRecordingDevice(std::string* id)
{
    return id ? core_->GetDevice(DeviceKind::kMicrophone, id) : kRtcInvalidArgument;
}

int AudioDeviceManager::SetPlaybackDeviceVolume(int volume)
{
    return core_->SetVolume(DeviceKind::kSpeaker, volume);
}

int AudioDeviceManager::GetPlaybackDeviceVolume(int* volume)
{
    return volume ? core_->GetVolume(DeviceKind::kSpeaker, volume) : kRtcInvalidArgument;
}

int AudioDeviceManager::SetRecordingDeviceVolume(int volume)
{
    return core_->SetVolume(DeviceKind::kMicrophone, volume);
}

int AudioDeviceManager::GetRecordingDeviceVolume(int* volume)
{
    return volume ? core_->GetVolume(DeviceKind::kMicrophone, volume) : kRtcInvalidArgument;
}

int AudioDeviceManager::SetPlaybackDeviceMute(bool mute)
{
    return core_->SetMute(DeviceKind::kSpeaker, mute);
}

int AudioDeviceManager::GetPlaybackDeviceMute(bool* mute)
{
    return mute ? core_->GetMute(DeviceKind::kSpeaker, mute) : kRtcInvalidArgument;
}

int AudioDeviceManager::SetRecordingDeviceMute(bool mute)
{
    return core_->SetMute(DeviceKind::kMicrophone, mute);
}

int AudioDeviceManager::GetRecordingDeviceMute(bool* mute)
{
    return mute ? core_->GetMute(DeviceKind::kMicrophone, mute) : kRtcInvalidArgument;
}

int AudioDeviceManager::StartPlaybackDeviceTest(const char* file)
{
    return core_->StartSpeakerTest(file ? file : "");
}

int AudioDeviceManager::StopPlaybackDeviceTest()
{
    return core_->StopSpeakerTest();
}

void AudioDeviceManager::Release()
{
    delete this;
}

// --- video devices ---

VideoDeviceManager::VideoDeviceManager(std::shared_ptr<EngineCore> core) : core_(std::move(core)) {}

DeviceCollection* VideoDeviceManager::EnumerateVideoDevices()
{
    return Collection(*core_, DeviceKind::kCamera);
}

int VideoDeviceManager::SetDevice(const char* id)
{
    return core_->SetDevice(DeviceKind::kCamera, id ? id : "");
}

int VideoDeviceManager::GetDevice(std::string* id)
{
    return id ? core_->GetDevice(DeviceKind::kCamera, id) : kRtcInvalidArgument;
}

void VideoDeviceManager::Release()
{
    delete this;
}

}  // namespace velqo::rtcsdk
