#include "mirolan/classroom/protocol/device_info_record.h"

#include "mediacall/av_call_engine.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <optional>

namespace velqo {

namespace {

// What the record says when the engine cannot tell.
constexpr int kUnknownVolume = 60;
constexpr int kEngineVolumeMax = 255;
constexpr int kRecordVolumeMax = 100;

// The engine's volume (0 to 255) as the record and the support window's
// sliders take it (0 to 100).
int RecordVolume(bool known, int engine_volume)
{
    if (!known)
        return kUnknownVolume;
    const int volume = std::clamp(engine_volume, 0, kEngineVolumeMax);
    return (volume * kRecordVolumeMax + kEngineVolumeMax / 2) / kEngineVolumeMax;
}

// The volume the engine gives every entry of an audio list: the one of the
// device in use, which is the one the member hears or is heard through.
QJsonObject DeviceGroup(const DeviceNames& devices, const std::wstring& current, std::optional<int> volume)
{
    QJsonArray list;
    int index = 0;
    for (const auto& [id, name] : devices) {
        QJsonObject entry{{"devindex", index++},
                          {"devname", QString::fromStdWString(name)},
                          {"devid", QString::fromStdWString(id)}};
        if (volume) {
            entry.insert(QStringLiteral("mute"), false);
            entry.insert(QStringLiteral("volume"), *volume);
        }
        list.append(entry);
    }
    return QJsonObject{{"devlist", list}, {"curdevid", QString::fromStdWString(current)}};
}

}  // namespace

QJsonObject DeviceInfoRecord(AvCallEngine& engine, unsigned uid)
{
    DeviceNames speakers;
    DeviceNames microphones;
    DeviceNames cameras;
    std::wstring speaker;
    std::wstring microphone;
    std::wstring camera;
    engine.GetPlayoutDeviceInfo(speakers);
    engine.GetAudioDeviceInfo(microphones);
    engine.GetCameraDeviceInfo(cameras);
    engine.GetPlayoutDevice(speaker);
    engine.GetAudioDevice(microphone);
    engine.GetCameraDevice(camera);
    int speaker_volume = 0;
    int microphone_volume = 0;
    const bool speaker_known = engine.GetPlayoutVolume(&speaker_volume);
    const bool microphone_known = engine.GetAudioVolume(&microphone_volume);
    return QJsonObject{
        {"userid", QString::number(uid)},
        {"playout", DeviceGroup(speakers, speaker, RecordVolume(speaker_known, speaker_volume))},
        {"microphone",
         DeviceGroup(microphones, microphone, RecordVolume(microphone_known, microphone_volume))},
        {"camera", DeviceGroup(cameras, camera, std::nullopt)}};
}

QString DeviceInfoText(AvCallEngine& engine, unsigned uid)
{
    return QString::fromUtf8(QJsonDocument(DeviceInfoRecord(engine, uid)).toJson(QJsonDocument::Indented));
}

}  // namespace velqo
