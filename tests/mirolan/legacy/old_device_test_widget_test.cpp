/*
 * Drives the old device-test dialog end to end with test devices in place of real hardware and a
 * loopback TCP listener in place of the network service. A test first fills the device catalog
 * and, where it matters, the settings file, then opens the dialog, finds its child widgets by
 * object name and clicks them. Results are read in three places: the widgets themselves, the
 * engine and device manager behind the dialog, and the settings file through a fresh DeviceConfig.
 * The setup has to come before opening, because the dialog is expected to have filled its lists
 * and stored its selections once its constructor returns.
 */
#include "mirolan/legacy/old_device_test_widget.h"

#include "mirolan/devicetest/device_config.h"
#include "platform/rtcbridge/agora_manager.h"
#include "platform/rtcbridge/device_manager.h"
#include "platform/rtcbridge/rtcbridge_event.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_interfaces.h"
#include "tests/support/tcp_stub.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace {

using DeviceList = std::vector<std::pair<std::string, std::string>>;
using rtcbridge::RtcBridgeEvent;

constexpr char kOldTestAppId[] = "0123456789abcdef0123456789abcdef";

// The device catalog is a singleton and the settings file lies on disk, so both outlive a test.
// SetUp brings them to a known start, which keeps the tests independent of their order.
class OldDeviceTestWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& catalog = rtcsdk::DeviceCatalog::Instance();
        // Devices of the machine running the tests would change the counts and indexes checked
        // below.
        catalog.SetSystemDevicesListed(false);
        catalog.UseStandardTestDevices(true);
        // A choice stored by an earlier test would otherwise be selected on opening. The result is
        // ignored, since having no file to remove is fine.
        QFile::remove(DeviceConfig::DefaultPath());
    }
    void TearDown() override
    {
        // The dialog goes first, so that it is no longer alive when the catalog beneath it
        // changes.
        dialog_.reset();
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
    }

    static void SetDevices(rtcsdk::DeviceKind kind, const DeviceList& devices)
    {
        rtcsdk::DeviceCatalog::Instance().SetTestDevices(kind, devices);
    }

    // There is no explicit save call: the values must have reached the settings file by the time
    // config goes out of scope, because they are read back through other DeviceConfig objects.
    static void Store(const std::string& capture, const std::string& input, const std::string& playout)
    {
        DeviceConfig config;
        config.SetCaptureName(capture);
        config.SetInputName(input);
        config.SetPlayoutName(playout);
    }

    // Call this after SetDevices and Store. The fixture owns the dialog, and a second call would
    // destroy the first one.
    old::DeviceTestWidget& Open()
    {
        rtcbridge::RtcBridgeSettings settings;
        settings.app_id = kOldTestAppId;
        // The network measurement connects to the stub's port, so its outcome does not depend on
        // an outside network.
        settings.broker_port = probe_target_.Port();
        // Short, because a network result needs five quality reports: at one report per interval
        // that is about 100 ms.
        settings.quality_interval = std::chrono::milliseconds(20);
        settings.volume_interval_ms = 50;
        // The two literals are joined at compile time, so MIROLAN_PROGRAM_DIR has to be defined as
        // a string literal.
        settings.test_sound = MIROLAN_PROGRAM_DIR "/audio/guide.wav";
        dialog_ = std::make_unique<old::DeviceTestWidget>(nullptr, settings);
        return *dialog_;
    }

    // The lookup needs both the object name and the type to match and gives null otherwise, so the
    // names used in the tests must stay in step with those the dialog sets.
    template <typename T>
    T* Child(const char* name)
    {
        return dialog_->findChild<T*>(QString::fromLatin1(name));
    }

    // The engine's device in use of one kind.
    std::string CurrentDevice(rtcsdk::DeviceKind kind)
    {
        rtcsdk::RtcEngine* engine = dialog_->Manager()->GetRtcEngine();
        // QueryInterface hands the interface out as a void pointer, so the cast must name the type
        // that belongs to the id asked for. Each interface obtained here is released after its one
        // query.
        void* result = nullptr;
        std::string id;
        if (kind == rtcsdk::DeviceKind::kCamera) {
            engine->QueryInterface(rtcsdk::kVideoDeviceManagerId, &result);
            static_cast<rtcsdk::VideoDeviceManager*>(result)->GetDevice(&id);
            static_cast<rtcsdk::VideoDeviceManager*>(result)->Release();
        } else {
            engine->QueryInterface(rtcsdk::kAudioDeviceManagerId, &result);
            auto* audio = static_cast<rtcsdk::AudioDeviceManager*>(result);
            // Anything that is neither camera nor speaker is answered with the recording device.
            if (kind == rtcsdk::DeviceKind::kSpeaker)
                audio->GetPlaybackDevice(&id);
            else
                audio->GetRecordingDevice(&id);
            audio->Release();
        }
        return id;
    }

    // sendEvent delivers before it returns and leaves ownership with the caller, so the event is
    // freed here. With postEvent the queue would own it and the unique_ptr would delete it a
    // second time.
    void SendQuality(int quality)
    {
        std::unique_ptr<RtcBridgeEvent> event(RtcBridgeEvent::NetworkQuality(quality));
        QCoreApplication::sendEvent(dialog_.get(), event.get());
    }

    // Declared before dialog_, so it is destroyed after it and the port stays open for as long as
    // the dialog lives.
    test::TcpStub probe_target_;
    std::unique_ptr<old::DeviceTestWidget> dialog_;
};

TEST_F(OldDeviceTestWidgetTest, ListsComeFromRtcbridgeAndTheStoredChoicesAreSelected)
{
    SetDevices(rtcsdk::DeviceKind::kCamera, {{"cam-a", "前置摄像头"}, {"cam-b", "USB Camera"}});
    // Two microphones share an id: the later one is chosen.
    SetDevices(rtcsdk::DeviceKind::kMicrophone,
               {{"mic-a", "Mic A"}, {"mic-b", "Mic B1"}, {"mic-b", "Mic B2"}});
    SetDevices(rtcsdk::DeviceKind::kSpeaker, {{"spk-a", "Speaker A"}, {"spk-b", "Speaker B"}});
    // Despite the setters' names, the stored values are device ids: "cam-b" matches the item data
    // of the entry shown as "USB Camera".
    Store("cam-b", "mic-b", "spk-gone");

    Open();
    auto* cameras = Child<QComboBox>("camera_list");
    auto* microphones = Child<QComboBox>("mic_list");
    auto* speakers = Child<QComboBox>("speaker_list");
    ASSERT_EQ(cameras->count(), 2);
    EXPECT_EQ(cameras->itemText(0), QStringLiteral("前置摄像头"));
    EXPECT_EQ(cameras->itemData(1).toString(), QStringLiteral("cam-b"));
    EXPECT_EQ(cameras->currentIndex(), 1);
    EXPECT_EQ(microphones->currentIndex(), 2);
    // A stored speaker no longer there: the first one.
    EXPECT_EQ(speakers->currentIndex(), 0);

    // What the lists ended on is stored and made the devices in use.
    DeviceConfig config;
    EXPECT_EQ(config.GetCaptureName(), "cam-b");
    EXPECT_EQ(config.GetInputName(), "mic-b");
    // The fallback is written back on opening, so the vanished "spk-gone" is already replaced by
    // "spk-a".
    EXPECT_EQ(config.GetPlayoutName(), "spk-a");
    EXPECT_EQ(CurrentDevice(rtcsdk::DeviceKind::kCamera), "cam-b");
    EXPECT_EQ(CurrentDevice(rtcsdk::DeviceKind::kMicrophone), "mic-b");
}

TEST_F(OldDeviceTestWidgetTest, AChoiceIsUsedAtOnceAndStoredWhenTheDialogCloses)
{
    SetDevices(rtcsdk::DeviceKind::kSpeaker, {{"spk-a", "Speaker A"}, {"spk-b", "Speaker B"}});
    Open();
    auto* speakers = Child<QComboBox>("speaker_list");
    speakers->setCurrentIndex(1);
    EXPECT_EQ(CurrentDevice(rtcsdk::DeviceKind::kSpeaker), "spk-b");
    // Opening stored the first speaker, as SetUp had removed the file. The new choice is in use by
    // the engine but not yet in the file.
    EXPECT_EQ(DeviceConfig().GetPlayoutName(), "spk-a");

    // Shown first, so that being invisible after the click proves that the button closed it.
    dialog_->show();
    Child<QPushButton>("close_button")->click();
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(DeviceConfig().GetPlayoutName(), "spk-b");
    // Closing stores the untouched lists too; this id comes from the standard test devices
    // switched on in SetUp.
    EXPECT_EQ(DeviceConfig().GetCaptureName(), "test-camera");
}

TEST_F(OldDeviceTestWidgetTest, AnUnreadableSettingsFileIsLeftAsItIs)
{
    // Braces left open, so the text cannot be parsed. Opening and closing both store choices in
    // the tests above; here neither may alter a byte.
    const QByteArray damaged = "application = { device = ";
    {
        // The block also closes the file, which flushes the damaged text before the dialog reads
        // it.
        DeviceConfig config;  // makes the folder
        QFile file(DeviceConfig::DefaultPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
    }
    Open();
    EXPECT_EQ(Child<QComboBox>("camera_list")->currentIndex(), 0);
    dialog_->show();
    dialog_->CloseWidget();
    QFile file(DeviceConfig::DefaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

TEST_F(OldDeviceTestWidgetTest, DeviceTestsToggleAndClosingStopsThem)
{
    Open();
    dialog_->show();
    auto* speaker = Child<QPushButton>("speaker_button");
    auto* microphone = Child<QPushButton>("mic_button");
    auto* camera = Child<QPushButton>("camera_button");
    auto* level = Child<QProgressBar>("level_bar");
    rtcbridge::DeviceManager* devices = dialog_->Manager()->GetDeviceManager();
    // Taken before any preview runs, to check later that stopping the camera test restores the
    // same look.
    const QString background = dialog_->Preview()->styleSheet();

    microphone->click();
    EXPECT_EQ(microphone->text(), QStringLiteral("停止"));
    // The test microphone's tone at half scale moves the bar.
    EXPECT_TRUE(test::WaitUntil([&] { return level->value() > 64; }));
    microphone->click();
    EXPECT_EQ(microphone->text(), QStringLiteral("测试"));
    EXPECT_EQ(level->value(), 0);

    camera->click();
    EXPECT_EQ(camera->text(), QStringLiteral("停止"));
    EXPECT_TRUE(dialog_->Manager()->GetRtcEngine()->PreviewRunning());
    camera->click();
    EXPECT_EQ(camera->text(), QStringLiteral("测试"));
    EXPECT_EQ(dialog_->Preview()->styleSheet(), background);

    speaker->click();
    EXPECT_EQ(speaker->text(), QStringLiteral("停止"));
    EXPECT_TRUE(dialog_->Manager()->GetRtcEngine()->PlaybackTestRunning());
    speaker->click();
    EXPECT_EQ(speaker->text(), QStringLiteral("测试"));
    EXPECT_FALSE(dialog_->Manager()->GetRtcEngine()->PlaybackTestRunning());

    // All three run at once, so closing has to stop each of them and not just the latest.
    speaker->click();
    microphone->click();
    camera->click();
    ASSERT_TRUE(devices->PlayoutIsTesting());
    ASSERT_TRUE(devices->MicIsTesting());
    ASSERT_TRUE(devices->CameraIsTesting());
    // Closed by the window system: the same storing and stopping.
    dialog_->close();
    // Closing does not destroy the dialog, which dialog_ still owns, so the device manager pointer
    // taken earlier can still be used.
    EXPECT_FALSE(devices->PlayoutIsTesting());
    EXPECT_FALSE(devices->MicIsTesting());
    EXPECT_FALSE(devices->CameraIsTesting());
    EXPECT_FALSE(dialog_->Manager()->GetRtcEngine()->PlaybackTestRunning());
    EXPECT_FALSE(dialog_->Manager()->GetRtcEngine()->PreviewRunning());
}

TEST_F(OldDeviceTestWidgetTest, WithoutSpeakersTheSpeakerTestStartsNothing)
{
    SetDevices(rtcsdk::DeviceKind::kSpeaker, {});
    Open();
    auto* speakers = Child<QComboBox>("speaker_list");
    EXPECT_EQ(speakers->count(), 0);
    // An empty QComboBox has the index -1, so the click below finds no device to test.
    EXPECT_EQ(speakers->currentIndex(), -1);
    Child<QPushButton>("speaker_button")->click();
    EXPECT_EQ(Child<QPushButton>("speaker_button")->text(), QStringLiteral("测试"));
    EXPECT_FALSE(dialog_->Manager()->GetDeviceManager()->PlayoutIsTesting());
    EXPECT_EQ(DeviceConfig().GetPlayoutName(), "");
}

TEST_F(OldDeviceTestWidgetTest, ANetworkResultIsTheAverageOfItsOwnFiveReports)
{
    Open();
    auto* button = Child<QPushButton>("network_button");
    auto* status = Child<QLabel>("network_status");
    // Stands for a handler installed before the measurement. The dialog takes its place while
    // measuring and must put it back after the result.
    QObject earlier;
    dialog_->Manager()->SetMessageHandler(&earlier);

    struct Run {
        std::vector<int> reports;
        int average;
    };
    // The second run does not count the first one's reports.
    const Run runs[] = {{{1, 1, 1, 1, 6}, 2}, {{3, 4, 3, 4, 4}, 3}, {{6, 6, 6, 6, 6}, 6}};
    // The sums are 10, 18 and 30, so the averages are 2, 3.6 cut to 3, and 6. Had the first run's
    // reports been kept, the second would give 28 / 10, cut to 2.
    for (const Run& run : runs) {
        button->click();
        ASSERT_FALSE(button->isEnabled());
        EXPECT_EQ(status->text(), QStringLiteral("测试中..."));
        EXPECT_EQ(dialog_->Manager()->GetMessageHandler(), dialog_.get());
        for (size_t i = 0; i + 1 < run.reports.size(); ++i)
            SendQuality(run.reports[i]);
        // Pressed while measuring: only the text is set.
        dialog_->OnNewWorkTest();
        EXPECT_FALSE(button->isEnabled());
        // The fifth report completes the result within this call, so the checks that follow need
        // no waiting.
        SendQuality(run.reports.back());
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(status->text(), rtcbridge::AgoraManager::NetworkQualityToString(run.average));
        EXPECT_EQ(dialog_->Manager()->GetMessageHandler(), &earlier);
    }
}

TEST_F(OldDeviceTestWidgetTest, TheProbeMeasuresTheBrokerConnection)
{
    Open();
    auto* button = Child<QPushButton>("network_button");
    auto* status = Child<QLabel>("network_status");
    button->click();
    // The button is enabled again only once a result is in, which makes it the sign to wait for.
    ASSERT_TRUE(test::WaitUntil([&] { return button->isEnabled(); }));
    // The listener on loopback answers: never "down".
    EXPECT_NE(status->text(), rtcbridge::AgoraManager::NetworkQualityToString(6));
    EXPECT_NE(status->text(), QStringLiteral("测试中..."));
}

TEST_F(OldDeviceTestWidgetTest, ClosingDuringAMeasurementStopsItAndGivesTheHandlerBack)
{
    Open();
    QObject earlier;
    dialog_->Manager()->SetMessageHandler(&earlier);
    dialog_->show();
    Child<QPushButton>("network_button")->click();
    // No event loop runs between the click and this call, so the measurement is still open when
    // the dialog closes.
    dialog_->CloseWidget();
    EXPECT_EQ(dialog_->Manager()->GetMessageHandler(), &earlier);
    EXPECT_TRUE(Child<QPushButton>("network_button")->isEnabled());
}

}  // namespace
}  // namespace velqo
