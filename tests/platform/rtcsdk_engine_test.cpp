// The audio/video stand-in on its own: initialisation, parameters, devices
// and the local media (microphone level, recording, speaker test, preview).
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/video_view.h"
#include "tests/platform/rtcsdk_test_support.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <thread>

namespace velqo::test {
namespace {

using namespace rtcsdk;

class RtcEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestDevicesOnly();
        ASSERT_TRUE(folder_.isValid());
    }
    void TearDown() override { UseTestDevicesOnly(); }

    std::string Path(const char* name) const
    {
        return folder_.filePath(QString::fromLatin1(name)).toStdString();
    }

    RtcEventRecorder events_;
    QTemporaryDir folder_;
};

TEST_F(RtcEngineTest, InitialisesOnceWithAValidAppId)
{
    EnginePtr engine(CreateRtcEngine());
    EXPECT_EQ(engine->JoinChannel("k", "c", nullptr, 1), kRtcNotInitialized);
    auto* parameters = Query<RtcParameters>(*engine, kParameterEngineId);
    EXPECT_EQ(parameters->SetInt("che.video.renderer.type", 9), kRtcNotInitialized);

    RtcEngineContext context;
    for (const char* bad : {"", "e2c05d7f3a9b41e6d8c2f07b5a3e9d1", "z2c05d7f3a9b41e6d8c2f07b5a3e9d14"}) {
        context.app_id = bad;
        EXPECT_EQ(engine->Initialize(context), kRtcInvalidAppId) << bad;
    }
    context.app_id = nullptr;
    EXPECT_EQ(engine->Initialize(context), kRtcInvalidAppId);
    context.app_id = kTestAppId;
    EXPECT_EQ(engine->Initialize(context), kRtcOk);
    EXPECT_EQ(engine->Initialize(context), kRtcRefused);
    EXPECT_EQ(parameters->SetInt("che.video.renderer.type", 9), kRtcOk);
    parameters->Release();

    EXPECT_EQ(engine->QueryInterface(kParameterEngineId, nullptr), kRtcInvalidArgument);
    void* unknown = &context;
    EXPECT_EQ(engine->QueryInterface(7, &unknown), kRtcNotSupported);
    EXPECT_EQ(unknown, nullptr);
}

TEST_F(RtcEngineTest, ParametersAreCheckedAndRecordedAsGiven)
{
    EnginePtr engine = MakeEngine(&events_);
    auto* parameters = Query<RtcParameters>(*engine, kParameterEngineId);
    struct Case {
        const char* form;
        const char* key;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"object", "che.audio.volume_indication", R"({"interval":2000,"smooth":3})", kRtcOk},
        {"object", "che.audio.volume_indication", R"({"interval":2000,"smooth":3)", kRtcInvalidArgument},
        {"object", "che.audio.volume_indication", R"({"smooth":3})", kRtcInvalidArgument},
        {"parameters", "", R"({"rtc.audio.mute_me":true,"che.audio.mute_me":true})", kRtcOk},
        {"parameters", "", R"({"rtc.audio.mute_me":"yes"})", kRtcInvalidArgument},
        {"parameters", "", R"([1,2])", kRtcInvalidArgument},
        {"object", "rtc.audio.mute_peer", R"({"uid":42,"mute":true})", kRtcOk},
        {"object", "rtc.video.mute_peer", R"({"uid":"42","mute":true})", kRtcInvalidArgument},
        {"object", "che.audio.start_recording", R"({"quality":2})", kRtcInvalidArgument},
        {"object", "che.something.new", R"({"a":1})", kRtcOk},
    };
    for (const Case& c : cases) {
        const std::string form = c.form;
        const int result =
            form == "object" ? parameters->SetObject(c.key, c.text) : parameters->SetParameters(c.text);
        EXPECT_EQ(result, c.result) << c.key << " " << c.text;
    }
    EXPECT_EQ(parameters->SetBool("che.audio.stop_recording", true), kRtcOk);
    EXPECT_EQ(parameters->SetString("che.video.localViewMirrorSetting", "disableMirror"), kRtcOk);
    EXPECT_EQ(parameters->SetString("rtc.log_file", nullptr), kRtcInvalidArgument);

    const std::vector<ParameterCall> log = engine->ParameterLog();
    ASSERT_EQ(log.size(), std::size(cases) + 3);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(log[i].form, cases[i].form);
        EXPECT_EQ(log[i].key, cases[i].key);
        EXPECT_EQ(log[i].value, cases[i].text);
        EXPECT_EQ(log[i].result, cases[i].result);
    }
    EXPECT_EQ(log.back().form, "string");
    // Every setting is also reported as an executed call.
    EXPECT_TRUE(events_.WaitForCount("api", log.size()));

    RtcText* text = nullptr;
    EXPECT_EQ(parameters->ConvertPath("", &text), kRtcInvalidArgument);
    ASSERT_EQ(parameters->ConvertPath("logs/../logs/a.log", &text), kRtcOk);
    EXPECT_TRUE(QFileInfo(QString::fromUtf8(text->c_str())).isAbsolute());
    EXPECT_TRUE(QString::fromUtf8(text->c_str()).endsWith(QStringLiteral("/logs/a.log")));
    text->Release();
    parameters->Release();
}

TEST_F(RtcEngineTest, TheLogFileGetsTheEnginesLines)
{
    EnginePtr engine = MakeEngine(&events_);
    auto* parameters = Query<RtcParameters>(*engine, kParameterEngineId);
    ASSERT_EQ(parameters->SetString("rtc.log_file", Path("sdk.log").c_str()), kRtcOk);
    ASSERT_EQ(engine->JoinChannel("key", "lesson", nullptr, 5), kRtcOk);
    engine->LeaveChannel();
    parameters->Release();
    QFile log(QString::fromStdString(Path("sdk.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("join channel lesson as 5")) << text.toStdString();
    EXPECT_TRUE(text.contains("leave channel as 5")) << text.toStdString();
}

TEST_F(RtcEngineTest, DevicesAreListedChosenAndReportedWhenTheyComeAndGo)
{
    EnginePtr engine = MakeEngine(&events_);
    auto* audio = Query<AudioDeviceManager>(*engine, kAudioDeviceManagerId);
    auto* video = Query<VideoDeviceManager>(*engine, kVideoDeviceManagerId);

    DeviceCatalog::Instance().SetTestDevices(DeviceKind::kMicrophone,
                                             {{"mic-a", "Mikrofon A"}, {"usb-\xe9\xba\xa6-2", "麦克风 2"}});
    DeviceCollection* microphones = audio->EnumerateRecordingDevices();
    ASSERT_EQ(microphones->GetCount(), 2);
    std::string name, id;
    ASSERT_EQ(microphones->GetDevice(1, &name, &id), kRtcOk);
    EXPECT_EQ(name, "麦克风 2");
    EXPECT_EQ(id, "usb-麦-2");
    EXPECT_EQ(microphones->GetDevice(2, &name, &id), kRtcInvalidArgument);
    EXPECT_EQ(microphones->GetDevice(-1, &name, &id), kRtcInvalidArgument);
    microphones->Release();

    // The first device until one is chosen; only listed ones can be.
    std::string current;
    ASSERT_EQ(audio->GetRecordingDevice(&current), kRtcOk);
    EXPECT_EQ(current, "mic-a");
    EXPECT_EQ(audio->SetRecordingDevice("usb-麦-2"), kRtcOk);
    EXPECT_EQ(audio->SetRecordingDevice("no-such"), kRtcInvalidArgument);
    EXPECT_EQ(audio->SetRecordingDevice(nullptr), kRtcInvalidArgument);
    audio->GetRecordingDevice(&current);
    EXPECT_EQ(current, "usb-麦-2");

    // A device that goes away and one that comes.
    DeviceCatalog::Instance().SetTestDevices(DeviceKind::kMicrophone,
                                             {{"mic-a", "Mikrofon A"}, {"mic-c", "C"}});
    audio->EnumerateRecordingDevices()->Release();
    ASSERT_TRUE(events_.WaitForCount("audio-device", 2));
    const std::vector<RtcEvent> changes = events_.Events("audio-device");
    EXPECT_EQ(changes[0].text, "mic-c");
    EXPECT_EQ(changes[0].a, kAudioRecordingDevice);
    EXPECT_EQ(changes[0].b, kDeviceActive);
    EXPECT_EQ(changes[1].text, "usb-麦-2");
    EXPECT_EQ(changes[1].b, kDeviceUnplugged);
    // The chosen device is gone: the first one stands in.
    audio->GetRecordingDevice(&current);
    EXPECT_EQ(current, "mic-a");

    DeviceCatalog::Instance().SetTestDevices(DeviceKind::kCamera, {});
    video->EnumerateVideoDevices()->Release();
    DeviceCatalog::Instance().SetTestDevices(DeviceKind::kCamera, {{"cam", "Camera"}});
    DeviceCollection* cameras = video->EnumerateVideoDevices();
    EXPECT_EQ(cameras->GetCount(), 1);
    cameras->Release();
    ASSERT_TRUE(events_.WaitFor("video-device"));
    EXPECT_EQ(events_.Events("video-device")[0].a, kVideoCaptureDevice);

    // Without any device there is nothing to choose.
    DeviceCatalog::Instance().SetTestDevices(DeviceKind::kSpeaker, {});
    EXPECT_EQ(audio->GetPlaybackDevice(&current), kRtcNotReady);
    EXPECT_EQ(current, "");

    int volume = -1;
    EXPECT_EQ(audio->GetRecordingDeviceVolume(&volume), kRtcOk);
    EXPECT_EQ(volume, 255);
    EXPECT_EQ(audio->SetRecordingDeviceVolume(120), kRtcOk);
    EXPECT_EQ(audio->SetRecordingDeviceVolume(256), kRtcInvalidArgument);
    audio->GetRecordingDeviceVolume(&volume);
    EXPECT_EQ(volume, 120);
    bool mute = true;
    EXPECT_EQ(audio->GetPlaybackDeviceMute(&mute), kRtcOk);
    EXPECT_FALSE(mute);
    audio->SetPlaybackDeviceMute(true);
    audio->GetPlaybackDeviceMute(&mute);
    EXPECT_TRUE(mute);

    // Interfaces that outlive their engine fail instead of crashing.
    engine.reset();
    EXPECT_EQ(audio->GetRecordingDeviceVolume(&volume), kRtcNotInitialized);
    EXPECT_EQ(video->EnumerateVideoDevices(), nullptr);
    audio->Release();
    video->Release();
}

TEST_F(RtcEngineTest, EchoTestReportsTheMicrophoneLevelAtTheInterval)
{
    EnginePtr engine = MakeEngine(&events_);
    auto* parameters = Query<RtcParameters>(*engine, kParameterEngineId);
    auto* audio = Query<AudioDeviceManager>(*engine, kAudioDeviceManagerId);
    parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    ASSERT_EQ(engine->StartEchoTest(), kRtcOk);
    // The test microphone's tone sits at half of full scale.
    ASSERT_TRUE(events_.WaitFor([](const RtcEvent& e) { return e.kind == "volume" && e.b > 0; }));
    const RtcEvent loud = events_.Events("volume").back();
    EXPECT_EQ(loud.uid, 0u);
    EXPECT_EQ(loud.a, 1);
    EXPECT_NEAR(loud.b, 128, 12);

    audio->SetRecordingDeviceMute(true);
    events_.Clear();
    ASSERT_TRUE(events_.WaitForCount("volume", 3));
    EXPECT_EQ(events_.Events("volume").back().b, 0);
    audio->SetRecordingDeviceMute(false);
    audio->SetRecordingDeviceVolume(51);  // a fifth
    events_.Clear();
    ASSERT_TRUE(events_.WaitForCount("volume", 3));
    EXPECT_NEAR(events_.Events("volume").back().b, 26, 6);

    ASSERT_EQ(engine->StopEchoTest(), kRtcOk);
    events_.Clear();
    QTest::qWait(350);
    EXPECT_EQ(events_.Count("volume"), 0u);

    // Without a microphone the test cannot start, and says why.
    DeviceCatalog::Instance().SetTestDevices(DeviceKind::kMicrophone, {});
    EXPECT_EQ(engine->StartEchoTest(), kRtcNotReady);
    EXPECT_TRUE(
        events_.WaitFor([](const RtcEvent& e) { return e.kind == "warning" && e.a == kRtcWarningNoDevice; }));
    parameters->Release();
    audio->Release();
}

TEST_F(RtcEngineTest, RecordsTheMicrophoneIntoPlayableFilesOfTheRecordedLength)
{
    EnginePtr engine = MakeEngine(&events_);
    auto* parameters = Query<RtcParameters>(*engine, kParameterEngineId);
    // Each kind of file at each quality; the test tone is at half of full scale.
    const std::pair<const char*, int> files[] = {{"lesson.aac", 2}, {"lesson.wav", 2}, {"lesson.mp3", 2},
                                                 {"low.aac", 0},    {"low.wav", 1},    {"low.mp3", 0}};
    for (const auto& [name, quality] : files) {
        const std::string path = Path(name);
        const std::string start =
            "{\"filePath\":\"" + path + "\",\"quality\":" + std::to_string(quality) + "}";
        ASSERT_EQ(parameters->SetObject("che.audio.start_recording", start.c_str()), kRtcOk) << name;
        EXPECT_TRUE(engine->RecordingRunning());
        const auto began = std::chrono::steady_clock::now();
        QTest::qWait(700);
        ASSERT_EQ(parameters->SetBool("che.audio.stop_recording", true), kRtcOk);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        EXPECT_FALSE(engine->RecordingRunning());
        const DecodedSound sound = Decode(QString::fromStdString(path));
        EXPECT_NEAR(sound.seconds, took, 0.25) << name;
        EXPECT_NEAR(sound.peak, 0.5, 0.1) << name;
        // The encoders' priming at 16 kHz aside, no gap.
        EXPECT_LT(sound.silent_seconds, 0.12) << name;
    }
    // Files it cannot write, or of a kind it has no encoder for.
    const std::string no_folder = "{\"filePath\":\"" + Path("missing/x.aac") + "\",\"quality\":2}";
    EXPECT_EQ(parameters->SetObject("che.audio.start_recording", no_folder.c_str()), kRtcInvalidArgument);
    const std::string no_encoder = "{\"filePath\":\"" + Path("x.ogx") + "\",\"quality\":2}";
    EXPECT_EQ(parameters->SetObject("che.audio.start_recording", no_encoder.c_str()), kRtcNotSupported);
    EXPECT_FALSE(engine->RecordingRunning());
    parameters->Release();
}

// A file the disk stops taking (a full one: /dev/full answers every write
// with ENOSPC) is reported as the recording's error, not left silent.
TEST_F(RtcEngineTest, ARecordingTheDiskRefusesIsReportedAsAnError)
{
    if (!QFileInfo("/dev/full").isWritable())
        GTEST_SKIP() << "no writable /dev/full";
    const std::string path = Path("full.wav");
    ASSERT_TRUE(QFile::link("/dev/full", QString::fromStdString(path)));
    EnginePtr engine = MakeEngine(&events_);
    auto* parameters = Query<RtcParameters>(*engine, kParameterEngineId);
    const std::string start = "{\"filePath\":\"" + path + "\",\"quality\":2}";
    ASSERT_EQ(parameters->SetObject("che.audio.start_recording", start.c_str()), kRtcOk);
    EXPECT_TRUE(events_.WaitFor(
        [](const RtcEvent& e) { return e.kind == "error" && e.a == kRtcErrorRecordFailed; }, 5000));
    parameters->SetBool("che.audio.stop_recording", true);
    parameters->Release();
}

// A lesson that ends right after its recording began: the file is whole
// and holds the sound of that moment, whatever its kind; a recording
// started again, or over a running one, ends the one before properly.
TEST_F(RtcEngineTest, ARecordingStoppedAtOnceIsAWholeFileWithSound)
{
    EnginePtr engine = MakeEngine(&events_);
    auto* parameters = Query<RtcParameters>(*engine, kParameterEngineId);
    auto start = [&](const std::string& path) {
        const std::string text = "{\"filePath\":\"" + path + "\",\"quality\":2}";
        return parameters->SetObject("che.audio.start_recording", text.c_str());
    };
    for (const char* name : {"at-once.aac", "at-once.wav", "at-once.mp3"}) {
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(start(Path(name)), kRtcOk) << name;
            ASSERT_EQ(parameters->SetBool("che.audio.stop_recording", true), kRtcOk);
            EXPECT_FALSE(engine->RecordingRunning());
            const DecodedSound sound = Decode(QString::fromStdString(Path(name)));
            EXPECT_GT(sound.seconds, 0.0) << name << " round " << round;
            EXPECT_LT(sound.seconds, 0.3) << name << " round " << round;
            EXPECT_GT(sound.peak, 0.3) << name << " round " << round;
        }
    }
    ASSERT_EQ(start(Path("first.wav")), kRtcOk);
    QTest::qWait(300);
    ASSERT_EQ(start(Path("second.wav")), kRtcOk);
    QTest::qWait(300);
    ASSERT_EQ(parameters->SetBool("che.audio.stop_recording", true), kRtcOk);
    for (const char* name : {"first.wav", "second.wav"}) {
        const DecodedSound sound = Decode(QString::fromStdString(Path(name)));
        EXPECT_NEAR(sound.seconds, 0.3, 0.15) << name;
        EXPECT_NEAR(sound.peak, 0.5, 0.1) << name;
    }
    // Stopping what is not running changes nothing.
    EXPECT_EQ(parameters->SetBool("che.audio.stop_recording", true), kRtcOk);
    parameters->Release();
}

// The microphone's own volume and mute apply to what is recorded.
TEST_F(RtcEngineTest, TheMicrophonesVolumeAndMuteApplyToTheRecording)
{
    EnginePtr engine = MakeEngine(&events_);
    auto* parameters = Query<RtcParameters>(*engine, kParameterEngineId);
    auto* audio = Query<AudioDeviceManager>(*engine, kAudioDeviceManagerId);
    const struct {
        const char* name;
        int volume;
        bool mute;
        double peak;
    } cases[] = {{"fifth.wav", 51, false, 0.1}, {"muted.wav", 255, true, 0.0}, {"full.wav", 255, false, 0.5}};
    for (const auto& c : cases) {
        audio->SetRecordingDeviceVolume(c.volume);
        audio->SetRecordingDeviceMute(c.mute);
        const std::string start = "{\"filePath\":\"" + Path(c.name) + "\",\"quality\":2}";
        ASSERT_EQ(parameters->SetObject("che.audio.start_recording", start.c_str()), kRtcOk) << c.name;
        QTest::qWait(200);
        ASSERT_EQ(parameters->SetBool("che.audio.stop_recording", true), kRtcOk);
        const DecodedSound sound = Decode(QString::fromStdString(Path(c.name)));
        EXPECT_GT(sound.seconds, 0.1) << c.name;
        EXPECT_NEAR(sound.peak, c.peak, 0.03) << c.name;
    }
    parameters->Release();
    audio->Release();
}

TEST_F(RtcEngineTest, SpeakerTestPlaysTheFileUntilStopped)
{
    EnginePtr engine = MakeEngine(&events_);
    auto* parameters = Query<RtcParameters>(*engine, kParameterEngineId);
    auto* audio = Query<AudioDeviceManager>(*engine, kAudioDeviceManagerId);
    // A short sound to play: recorded from the test microphone.
    const std::string sound = Path("ding.wav");
    ASSERT_EQ(parameters->SetObject("che.audio.start_recording",
                                    ("{\"filePath\":\"" + sound + "\",\"quality\":0}").c_str()),
              kRtcOk);
    QTest::qWait(150);
    parameters->SetBool("che.audio.stop_recording", true);

    EXPECT_EQ(audio->StartPlaybackDeviceTest(Path("none.wav").c_str()), kRtcInvalidArgument);
    EXPECT_EQ(audio->StartPlaybackDeviceTest(nullptr), kRtcInvalidArgument);
    ASSERT_EQ(audio->StartPlaybackDeviceTest(sound.c_str()), kRtcOk);
    EXPECT_TRUE(engine->PlaybackTestRunning());
    // Plays on past the end of the file, with no error.
    QTest::qWait(500);
    EXPECT_TRUE(engine->PlaybackTestRunning());
    EXPECT_EQ(events_.Count("error"), 0u);
    ASSERT_EQ(audio->StopPlaybackDeviceTest(), kRtcOk);
    EXPECT_FALSE(engine->PlaybackTestRunning());

    // A file that is no sound fails on the device, as an error event.
    QFile junk(QString::fromStdString(Path("junk.wav")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a sound at all");
    junk.close();
    audio->StartPlaybackDeviceTest(Path("junk.wav").c_str());
    EXPECT_TRUE(
        events_.WaitFor([](const RtcEvent& e) { return e.kind == "error" && e.a == kRtcErrorDeviceFailed; }));
    audio->StopPlaybackDeviceTest();
    parameters->Release();
    audio->Release();
}

TEST_F(RtcEngineTest, PreviewDrawsTheCameraIntoTheGivenWindow)
{
    QWidget window;
    window.resize(320, 180);
    window.show();
    EnginePtr engine = MakeEngine(&events_);
    VideoCanvas canvas;
    canvas.view = reinterpret_cast<void*>(window.winId());
    canvas.render_mode = kRenderFit;
    ASSERT_EQ(engine->SetupLocalVideo(canvas), kRtcOk);
    EXPECT_EQ(engine->StartPreview(), kRtcNotReady);  // video is off until enabled
    ASSERT_EQ(engine->EnableVideo(), kRtcOk);
    ASSERT_EQ(engine->StartPreview(), kRtcOk);
    ASSERT_TRUE(events_.WaitFor("first-local-frame"));
    const RtcEvent first = events_.Events("first-local-frame")[0];
    EXPECT_EQ(first.a, 320);
    EXPECT_EQ(first.b, 180);
    EXPECT_GE(first.c, 0);

    auto* view = window.findChild<VideoView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !view->LastFrame().isNull(); }));
    EXPECT_EQ(view->geometry(), window.rect());
    // The bars fill the window's width: a colour well inside, not black.
    const QImage shown = window.grab().toImage();
    const QColor inside = shown.pixelColor(shown.width() / 8, shown.height() / 3);
    EXPECT_GT(inside.red() + inside.green() + inside.blue(), 200) << inside.name().toStdString();
    window.resize(400, 300);
    ASSERT_TRUE(WaitUntil([&] { return view->geometry() == window.rect(); }));

    // A preview nobody can see does not hold the camera; shown again, it
    // captures again.
    window.hide();
    EXPECT_TRUE(WaitUntil([&] { return !engine->PreviewRunning(); }));
    window.show();
    EXPECT_TRUE(WaitUntil([&] { return engine->PreviewRunning(); }));

    // Taking the camera away (capture off) stops it; a null window detaches.
    auto* parameters = Query<RtcParameters>(*engine, kParameterEngineId);
    parameters->SetParameters(R"({"rtc.video.capture":false,"che.video.local.capture":false})");
    EXPECT_FALSE(engine->PreviewRunning());
    parameters->SetParameters(R"({"rtc.video.capture":true,"che.video.local.capture":true})");
    EXPECT_TRUE(engine->PreviewRunning());
    parameters->Release();
    ASSERT_EQ(engine->StopPreview(), kRtcOk);
    EXPECT_FALSE(engine->PreviewRunning());
    canvas.view = nullptr;
    ASSERT_EQ(engine->SetupLocalVideo(canvas), kRtcOk);
    ASSERT_TRUE(WaitUntil([&] { return window.findChild<VideoView*>() == nullptr; }));

    // A window id that belongs to no widget of this program.
    canvas.view = reinterpret_cast<void*>(uintptr_t{0x7fff1234});
    EXPECT_EQ(engine->SetupLocalVideo(canvas), kRtcInvalidArgument);
}

}  // namespace
}  // namespace velqo::test
