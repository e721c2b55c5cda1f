#include "mirolan/classroom/protocol/device_info_record.h"

#include "mediacall/av_call_engine.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velqo {

namespace {

constexpr int kReportedVolume = 60;

QJsonObject DeviceGroup(const DeviceNames& devices, const std::wstring& current, bool audio)
{
    QJsonArray list;
    int index = 0;
    for (const auto& [id, name] : devices) {
        QJsonObject entry{{"devindex", index++},
                          {"devname", QString::fromStdWString(name)},
                          {"devid", QString::fromStdWString(id)}};
        if (audio) {
            entry.insert(QStringLiteral("mute"), false);
            entry.insert(QStringLiteral("volume"), kReportedVolume);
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
    return QJsonObject{{"userid", QString::number(uid)},
                       {"playout", DeviceGroup(speakers, speaker, true)},
                       {"microphone", DeviceGroup(microphones, microphone, true)},
                       {"camera", DeviceGroup(cameras, camera, false)}};
}

QString DeviceInfoText(AvCallEngine& engine, unsigned uid)
{
    return QString::fromUtf8(QJsonDocument(DeviceInfoRecord(engine, uid)).toJson(QJsonDocument::Indented));
}

}  // namespace velqo
