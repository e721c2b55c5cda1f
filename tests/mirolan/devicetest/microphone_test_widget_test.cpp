/*
 * Drives the microphone test page and checks it on three sides: the calls its engine receives, the
 * signals it emits and the state of its widgets. Most tests use an engine that logs each call as
 * text, so the order of calls can be compared as well as their number. Volume levels travel the
 * other way, from an engine thread through the shared event object to the meter. The last fixture
 * runs the page over the call engine with test devices. Pages are given no engine when built, so a
 * fixture has to set one up first.
 */
#include "mirolan/devicetest/microphone_test_widget.h"

#include "mediacall/agora_av_call_engine.h"
#include "mediacall/agora_engine_holder.h"
#include "mediacall/cag_engine_event_handler.h"
#include "mirolan/classroom/protocol/av_call_engine_callback_qt_impl.h"
#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/device_test_engine_events.h"
#include "platform/rtcsdk/device_catalog.h"
#include "tests/mirolan/devicetest/page_signals.h"
#include "tests/mirolan/devicetest/recording_engine.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>

#include <memory>
#include <thread>

namespace velqo {
namespace {

using test::PageSignals;

// The text must match exactly: "能" is also part of "不能", so a substring search could return the
// wrong button. Callers click the result unchecked, so a changed caption crashes the test rather
// than failing it.
QPushButton* MicrophoneButton(const QWidget& root, const QString& text)
{
    for (QPushButton* button : root.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Pages are locals of the test bodies, so they are destroyed before the engine and the signal log
// held here.
class MicrophonePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The chosen microphone is saved in this file, and a choice left by one test would change
        // which device the next page selects.
        QFile::remove(DeviceConfig::DefaultPath());
        engine_ = std::make_unique<test::RecordingEngine>();
        // Keyed by id. mic-2 is entered first, yet the tests expect Built-in (mic-1) at the top of
        // the combo.
        engine_->microphones = {{L"mic-2", L"Headset"}, {L"mic-1", L"Built-in"}};
        engine_->audio_volume = 180;
    }
    std::unique_ptr<MicrophoneTestWidget> MakePage()
    {
        auto page = std::make_unique<MicrophoneTestWidget>();
        // Watching begins after construction, so signals the constructor emits are not in the log.
        signals_.Watch(page.get(), &MicrophoneTestWidget::SigReCheck, "recheck");
        signals_.Watch(page.get(), &MicrophoneTestWidget::SigNextCheck, "next");
        signals_.Watch(page.get(), &MicrophoneTestWidget::SigWarn, "warn");
        signals_.Watch(page.get(), &MicrophoneTestWidget::SigTestResult, "result");
        return page;
    }

    std::unique_ptr<test::RecordingEngine> engine_;
    PageSignals signals_;
};

TEST_F(MicrophonePage, ConstructionListsAndAppliesTheMicrophoneWithoutStartingTheTest)
{
    // Has to be saved before the page exists, because construction already selects and applies the
    // device.
    DeviceConfig().SetInputName("mic-2");
    auto page = MakePage();
    EXPECT_EQ(page->GetDeviceCombo()->itemText(0), "Built-in");
    EXPECT_EQ(page->GetDeviceCombo()->currentText(), "Headset");
    EXPECT_EQ(engine_->Count("SetAudioDevice(mic-2)"), 1);
    EXPECT_EQ(engine_->Count("AudioTest(true)"), 0);
    EXPECT_EQ(engine_->Count("SetAudioVolume(180)"), 0);  // the start value stays with the engine
    EXPECT_EQ(page->GetVolumeSlider()->value(), 180);
    EXPECT_FALSE(page->IsTesting());
    EXPECT_EQ(page->GetStack()->currentIndex(), 0);

    // A reload without keeping the state restarts the test, also when it ran.
    page->EnableTest(true);
    const size_t before = engine_->calls.size();
    engine_->microphones.erase(L"mic-2");
    page->LoadDevices(false);
    // mic-2 is saved but gone, so mic-1 takes over. It is set twice: once when the list is loaded,
    // and again between the stop and start that restart the test.
    EXPECT_EQ(engine_->Since(before),
              (std::vector<std::string>{"GetAudioDeviceInfo", "SetAudioDevice(mic-1)", "AudioTest(false)",
                                        "SetAudioDevice(mic-1)", "AudioTest(true)"}));
    EXPECT_TRUE(page->IsTesting());
    EXPECT_EQ(DeviceConfig().GetInputName(), "mic-1");  // the vanished choice is replaced
}

TEST_F(MicrophonePage, AnEngineVolumeOutsideTheScaleStartsTheSliderAt120)
{
    // 0 and 255 are the ends of the accepted range and are kept. -1 and 256 lie just outside it
    // and give 120.
    const struct {
        int engine;
        int slider;
    } cases[] = {{-1, 120}, {256, 120}, {255, 255}, {0, 0}, {77, 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        engine_->audio_volume = c.engine;
        auto page = MakePage();
        EXPECT_EQ(page->GetVolumeSlider()->value(), c.slider);
        // The engine is shared by all cases, so this total covers every page built so far. Even a
        // start value of 0 must not switch audio off.
        EXPECT_EQ(engine_->Count("EnableAudio(false)") + engine_->Count("EnableAudio(true)"), 0);
    }
}

TEST_F(MicrophonePage, AudioIsSwitchedOnlyWhenTheVolumeCrossesZero)
{
    auto page = MakePage();
    QSlider* slider = page->GetVolumeSlider();
    const size_t before = engine_->calls.size();
    slider->setValue(100);
    slider->setValue(0);
    EXPECT_TRUE(page->GetMuteBox()->isChecked());
    slider->setValue(50);
    EXPECT_FALSE(page->GetMuteBox()->isChecked());
    slider->setValue(80);
    // From 180, the step to 100 sends only a volume. Reaching 0 also switches audio off, leaving 0
    // for 50 switches it on, and 80 is again only a volume. The volume goes out before the switch.
    EXPECT_EQ(engine_->Since(before),
              (std::vector<std::string>{"SetAudioVolume(100)", "SetAudioVolume(0)", "EnableAudio(false)",
                                        "SetAudioVolume(50)", "EnableAudio(true)", "SetAudioVolume(80)"}));

    // The box itself: checked switches the microphone off.
    page->GetMuteBox()->click();
    EXPECT_EQ(engine_->calls.back(), "EnableAudio(false)");
    page->GetMuteBox()->click();
    EXPECT_EQ(engine_->calls.back(), "EnableAudio(true)");
}

TEST_F(MicrophonePage, VolumePercentages)
{
    auto page = MakePage();
    QSlider* slider = page->GetVolumeSlider();
    // A percentage above 100 is refused and leaves the slider at its start value.
    EXPECT_FALSE(page->SetMicphoneVolume(101));
    EXPECT_EQ(slider->value(), 180);
    EXPECT_TRUE(page->SetMicphoneVolume(100));
    EXPECT_EQ(slider->value(), 255);
    EXPECT_TRUE(page->SetMicphoneVolume(50));
    // Half of 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(slider->value(), 127);
    EXPECT_TRUE(page->SetMicphoneVolume(0));
    EXPECT_EQ(slider->value(), 0);
    EXPECT_TRUE(page->GetMuteBox()->isChecked());
    EXPECT_EQ(engine_->calls.back(), "EnableAudio(false)");
}

TEST_F(MicrophonePage, AnswersRecheckAndNext)
{
    auto page = MakePage();
    page->EnableTest(true);
    page->EnableTest(true);
    // Enabling a test that already runs sends nothing more to the engine.
    EXPECT_EQ(engine_->Count("AudioTest(true)"), 1);

    MicrophoneButton(*page, "不能")->click();
    // Take also empties the log, so each later expectation lists only the signals since the
    // previous one.
    EXPECT_EQ(signals_.Take(), (QStringList{"warn(true)", "result(false,\"\")"}));
    EXPECT_EQ(page->GetStack()->currentIndex(), 1);
    EXPECT_FALSE(page->IsTesting());
    EXPECT_EQ(engine_->calls.back(), "AudioTest(false)");

    MicrophoneButton(*page, "重新检测")->click();
    EXPECT_EQ(signals_.Take(), (QStringList{"recheck()", "warn(false)"}));
    EXPECT_EQ(page->GetStack()->currentIndex(), 0);
    EXPECT_TRUE(page->IsTesting());

    MicrophoneButton(*page, "能")->click();
    EXPECT_EQ(signals_.Take(), (QStringList{"next()", "warn(false)", "result(true,\"\")"}));
    EXPECT_TRUE(page->IsTestOk());
    EXPECT_FALSE(page->IsTesting());

    // The answer above stopped the test, so it is started again; otherwise the check that moving
    // on stops it would prove nothing. Moving on reports no result, unlike the two answers.
    page->EnableTest(true);
    MicrophoneButton(*page, "下一项")->click();
    EXPECT_EQ(signals_.Take(), QStringList{"next()"});
    EXPECT_FALSE(page->IsTesting());
    EXPECT_EQ(engine_->calls.back(), "AudioTest(false)");
}

TEST_F(MicrophonePage, ChoosingAMicrophoneRestartsTheTestOnIt)
{
    auto page = MakePage();
    EXPECT_FALSE(page->SelectMicphone("mic-3"));
    const size_t before = engine_->calls.size();
    EXPECT_TRUE(page->SelectMicphone("mic-2"));
    // No test was running here, yet the page still sends the stop first and ends up testing.
    EXPECT_EQ(engine_->Since(before),
              (std::vector<std::string>{"AudioTest(false)", "SetAudioDevice(mic-2)", "AudioTest(true)"}));
    EXPECT_TRUE(page->IsTesting());
    EXPECT_EQ(DeviceConfig().GetInputName(), "mic-2");

    // Ids outside ASCII go to the engine and the settings whole, as UTF-8.
    engine_->microphones[L"usb-话筒-\U0001F3A4"] = L"话筒";
    page->LoadDevices(true);
    EXPECT_TRUE(page->SelectMicphone(QString::fromStdWString(L"usb-话筒-\U0001F3A4")));
    // A selection ends with stop, set device, start, so the device call is the last but one.
    EXPECT_EQ(engine_->calls.at(engine_->calls.size() - 2), u8"SetAudioDevice(usb-话筒-🎤)");
    EXPECT_EQ(DeviceConfig().GetInputName(), u8"usb-话筒-🎤");
}

TEST_F(MicrophonePage, WithoutMicrophonesTheTroublePageShowsAndNoTestRuns)
{
    auto page = MakePage();
    page->EnableTest(true);
    engine_->microphones.clear();
    QSignalSpy lists(page.get(), &MicrophoneTestWidget::SigMicphoneList);
    page->LoadDevices(false);  // the microphone was unplugged during the test
    EXPECT_EQ(lists.count(), 1);
    // The missing device is reported as a failed result with a message, but without the warning
    // that the "不能" answer raises.
    EXPECT_EQ(signals_.Take(), QStringList{"result(false,\"未检测到可用设备\")"});
    EXPECT_EQ(page->GetStack()->currentIndex(), 1);
    EXPECT_FALSE(page->IsTesting());
    EXPECT_EQ(engine_->calls.back(), "AudioTest(false)");

    page->EnableTest(true);
    EXPECT_EQ(page->GetStack()->currentIndex(), 1);
    // Still the single start from the beginning of the test: enabling without a microphone never
    // reaches the engine.
    EXPECT_EQ(engine_->Count("AudioTest(true)"), 1);
    MicrophoneButton(*page, "重新检测")->click();
    // With no microphone the recheck neither withdraws a warning nor leaves the trouble page.
    EXPECT_EQ(signals_.Take(), QStringList{"recheck()"});
    EXPECT_EQ(page->GetStack()->currentIndex(), 1);
    EXPECT_EQ(engine_->Count("AudioTest(true)"), 1);
}

TEST_F(MicrophonePage, TheMeterShowsTheReportedLevelFromAnyThread)
{
    auto page = MakePage();
    for (int total : {0, 37, 255, 12}) {
        std::thread engine_thread(
            [total] { DeviceTestEngineEvents::GetInstance()->ReportAudioVolume(0, total, total); });
        engine_thread.join();
        // The meter need not have changed when the reporting thread ends, so its value is polled.
        EXPECT_TRUE(test::WaitUntil([&] { return page->GetMeter()->value() == total; }));
    }
    // Whatever the page shows.
    MicrophoneButton(*page, "不能")->click();
    // Three different numbers show that the meter takes the last argument, 99, and not the 9.
    DeviceTestEngineEvents::GetInstance()->ReportAudioVolume(3, 9, 99);
    EXPECT_TRUE(test::WaitUntil([&] { return page->GetMeter()->value() == 99; }));
}

TEST_F(MicrophonePage, StudentLook)
{
    auto page = MakePage();
    page->SetStudentStyle();
    EXPECT_TRUE(
        page->GetMeter()->styleSheet().contains("/default/DeviceTestForm/stu/audio_display_fore.png"));
    EXPECT_TRUE(page->GetDeviceCombo()->styleSheet().contains("#746568"));
    EXPECT_TRUE(MicrophoneButton(*page, "能")->styleSheet().contains("#e94f63"));
    EXPECT_TRUE(MicrophoneButton(*page, "下一项")->styleSheet().contains("#e94f63"));
}

// The page over the call engine and the audio/video stand-in, its level
// reports coming the client's way (engine → callback adapter → page).
class MicrophonePageOnTheEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(DeviceConfig::DefaultPath());
        // Keeps the result independent of the sound hardware of the machine running the test.
        rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
        rtcsdk::RtcEngineContext context;
        context.broker_port = 1;
        holder_ = std::make_unique<AgoraEngineHolder>(context);
        engine_ = std::make_unique<AgoraAvCallEngine>(AvCallEngineCallbackQtImpl::GetInstance(), true,
                                                      holder_.get());
        SetDeviceTestEngine(engine_.get());
    }
    void TearDown() override
    {
        // The page's engine is unset before it is destroyed, so no dangling pointer stays
        // registered. The engine goes before the holder, whose raw pointer it was given.
        SetDeviceTestEngine(nullptr);
        engine_.reset();
        holder_.reset();
        CAGEngineEventHandler::Instance().SetCallback(nullptr);
        // The catalog is shared by the whole process and the test empties its microphone list, so
        // the standard devices are put back.
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
    }
    std::unique_ptr<AgoraEngineHolder> holder_;
    std::unique_ptr<AgoraAvCallEngine> engine_;
};

TEST_F(MicrophonePageOnTheEngine, TheMeterFollowsTheMicrophoneAndAnUnpluggedOneEndsTheTest)
{
    MicrophoneTestWidget page;
    ASSERT_EQ(page.GetDeviceCombo()->count(), 1);
    EXPECT_EQ(page.GetDeviceCombo()->currentData().toString(), "test-microphone");
    page.EnableTest(true);
    // The test tone is at half of full scale.
    EXPECT_TRUE(test::WaitUntil([&] { return page.GetMeter()->value() > 100; }));

    // Created only now, so it counts just the result caused by the unplugging.
    QSignalSpy results(&page, &MicrophoneTestWidget::SigTestResult);
    rtcsdk::DeviceCatalog::Instance().SetTestDevices(rtcsdk::DeviceKind::kMicrophone, {});
    page.LoadDevices(false);
    EXPECT_EQ(page.GetStack()->currentIndex(), 1);
    EXPECT_FALSE(page.IsTesting());
    // Stops the test here if no result came, since the next line reads the first entry.
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(1).toString(), "未检测到可用设备");
}

}  // namespace
}  // namespace velqo
