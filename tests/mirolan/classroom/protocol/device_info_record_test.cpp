// The device information a participant sends a technical-support peer,
// read from the SDK-backed call engine over the stand-in's test devices.
#include "mediacall/agora_av_call_engine.h"
#include "mediacall/agora_engine_holder.h"
#include "mediacall/cag_engine_event_handler.h"
#include "mirolan/classroom/protocol/device_info_record.h"
#include "platform/rtcsdk/device_catalog.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace velqo::test {
namespace {

using rtcsdk::DeviceCatalog;
using rtcsdk::DeviceKind;

TEST(DeviceInfoRecord, ListsEachKindInMapOrderWithTheDeviceInUse)
{
    // Keeps the devices of the machine that runs the test out of the lists, so the expected
    // entries do not depend on it.
    DeviceCatalog::Instance().SetSystemDevicesListed(false);
    DeviceCatalog::Instance().UseStandardTestDevices(true);
    // Given with mic-b first, so that finding mic-a at index 0 below shows the list is ordered by
    // device id and not by the order of entry.
    DeviceCatalog::Instance().SetTestDevices(DeviceKind::kMicrophone,
                                             {{"mic-b", "麦克风 B"}, {"mic-a", "Mic A"}});
    DeviceCatalog::Instance().SetTestDevices(DeviceKind::kSpeaker, {});
    rtcsdk::RtcEngineContext context;
    context.broker_port = 1;
    // Declared before the engine, which takes its address, so the holder is destroyed after it.
    AgoraEngineHolder holder(context);
    AgoraAvCallEngine engine(nullptr, true, &holder);
    ASSERT_TRUE(engine.SetAudioDevice(L"mic-a"));
    // The member's own volume, not a fixed one: 204 of the engine's 255 is 80 of 100.
    ASSERT_TRUE(engine.SetAudioVolume(204));

    const QString text = DeviceInfoText(engine, 1001);
    EXPECT_TRUE(text.contains(QStringLiteral("\n    \"")));  // indented
    const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(record.value(QStringLiteral("userid")).toString(), QStringLiteral("1001"));

    const QJsonObject microphone = record.value(QStringLiteral("microphone")).toObject();
    EXPECT_EQ(microphone.value(QStringLiteral("curdevid")).toString(), QStringLiteral("mic-a"));
    const QJsonArray microphones = microphone.value(QStringLiteral("devlist")).toArray();
    ASSERT_EQ(microphones.size(), 2);
    EXPECT_EQ(
        microphones[0].toObject(),
        (QJsonObject{
            {"devindex", 0}, {"devname", "Mic A"}, {"devid", "mic-a"}, {"mute", false}, {"volume", 80}}));
    // mic-b is not the device in use, yet it reports the same 80: the volume is the member's and
    // is repeated for each microphone.
    EXPECT_EQ(microphones[1].toObject().value(QStringLiteral("volume")).toInt(), 80);
    EXPECT_EQ(microphones[1].toObject().value(QStringLiteral("devname")).toString(),
              QStringLiteral("麦克风 B"));
    EXPECT_EQ(microphones[1].toObject().value(QStringLiteral("devindex")).toInt(), 1);

    const QJsonObject camera = record.value(QStringLiteral("camera")).toObject();
    EXPECT_EQ(camera.value(QStringLiteral("curdevid")).toString(), QStringLiteral("test-camera"));
    // Whole objects are compared, so a camera entry must have no mute or volume field, unlike a
    // microphone entry.
    EXPECT_EQ(camera.value(QStringLiteral("devlist")).toArray()[0].toObject(),
              (QJsonObject{{"devindex", 0}, {"devname", "Test camera"}, {"devid", "test-camera"}}));

    // No speaker: an empty list and no device in use.
    const QJsonObject playout = record.value(QStringLiteral("playout")).toObject();
    EXPECT_TRUE(playout.value(QStringLiteral("devlist")).toArray().isEmpty());
    // toString also gives an empty text for a missing key, so this passes whether the field is
    // empty or left out.
    EXPECT_EQ(playout.value(QStringLiteral("curdevid")).toString(), QString());

    // The catalog and the event handler are shared by the whole process, so the changed device
    // lists and any callback would otherwise stay in place for later tests.
    DeviceCatalog::Instance().UseStandardTestDevices(true);
    CAGEngineEventHandler::Instance().SetCallback(nullptr);
}

}  // namespace
}  // namespace velqo::test
