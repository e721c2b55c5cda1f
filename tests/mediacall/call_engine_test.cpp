// The audio/video call engine over the stand-in SDK. Each test's engine has
// a holder of its own, standing for a fresh process: the SDK is set up once
// per holder, as once per process in the client.
#include "mediacall/agora_av_call_engine.h"
#include "mediacall/agora_chat_engine.h"
#include "mediacall/agora_engine_holder.h"
#include "mediacall/cag_engine_event_handler.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/video_view.h"
#include "platform/sigsdk/signal_instance.h"
#include "tests/mediacall/call_recorder.h"
#include "tests/mediacall/chat_recorder.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace velqo::test {
namespace {

using rtcsdk::DeviceCatalog;
using rtcsdk::DeviceKind;
using rtcsdk::ParameterCall;

constexpr char kCallChannel[] = "comm-lesson-7";

// Port 1 is passed where no broker is wanted, as nothing listens there. Quality reports come every
// 100 ms so that tests waiting for one do not take long.
rtcsdk::RtcEngineContext Context(int port)
{
    rtcsdk::RtcEngineContext context;
    context.broker_port = port;
    context.quality_interval = std::chrono::milliseconds(100);
    return context;
}

std::vector<ParameterCall> Log(AgoraEngineHolder& holder)
{
    // A holder without an engine gives an empty log. The log is a copy, so sizes and entries taken
    // from it do not change with later calls.
    return holder.Engine() ? holder.Engine()->ParameterLog() : std::vector<ParameterCall>();
}

// The parameter calls from index on, as "form key value result".
std::vector<std::string> Texts(const std::vector<ParameterCall>& log, size_t from = 0)
{
    std::vector<std::string> texts;
    for (size_t i = from; i < log.size(); ++i)
        texts.push_back(log[i].form + " " + log[i].key + " " + log[i].value + " " +
                        std::to_string(log[i].result));
    return texts;
}

// Engine tests without a broker. The event handler is a process-wide singleton pointing at calls_,
// and the device catalog is process-wide as well, so both are put back after each test.
class CallEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hides the machine's own devices and puts known ones in their place before the engine is
        // built, so device results do not depend on the machine.
        DeviceCatalog::Instance().SetSystemDevicesListed(false);
        DeviceCatalog::Instance().UseStandardTestDevices(true);
        holder_ = std::make_unique<AgoraEngineHolder>(Context(1));
        engine_ = std::make_unique<AgoraAvCallEngine>(&calls_, true, holder_.get());
    }
    void TearDown() override
    {
        // The engine was given a raw pointer to the holder, so it goes first. The handler then
        // lets go of calls_, which dies with the fixture.
        engine_.reset();
        holder_.reset();
        CAGEngineEventHandler::Instance().SetCallback(nullptr);
        DeviceCatalog::Instance().UseStandardTestDevices(true);
    }

    CallRecorder calls_;
    std::unique_ptr<AgoraEngineHolder> holder_;
    std::unique_ptr<AgoraAvCallEngine> engine_;
};

TEST_F(CallEngineTest, ConstructionSetsTheSdkUpOnceInTheCommunicationProfile)
{
    EXPECT_TRUE(holder_->Initialized());
    // The whole log is compared, so an added, missing or reordered setting fails here; the 0 at
    // the end of each text is the call's result.
    EXPECT_EQ(Texts(Log(*holder_)),
              (std::vector<std::string>{
                  "int che.video.renderer.type 9 0",
                  R"(parameters  {"rtc.video.prefer_frame_rate":true,"che.video.prefer_frame_rate":true} 0)",
                  "string che.video.localViewMirrorSetting disableMirror 0"}));
    EXPECT_EQ(holder_->Record()->video_enabled, 1);
    EXPECT_EQ(holder_->Record()->channel_profile, 0);
    EXPECT_EQ(CAGEngineEventHandler::Instance().Callback(), &calls_);

    // A second engine of the same process initialises nothing again; the
    // last one built gets the events.
    CallRecorder second;
    // The three entries stay three, yet the false given here still switches video off: the flag is
    // applied per engine, the settings once per holder.
    AgoraAvCallEngine without_video(&second, false, holder_.get());
    EXPECT_EQ(Log(*holder_).size(), 3u);
    EXPECT_EQ(holder_->Record()->video_enabled, 0);
    EXPECT_EQ(CAGEngineEventHandler::Instance().Callback(), &second);
}

TEST_F(CallEngineTest, AnEngineGoneReleasesItsCallbackButNotALaterEnginesOne)
{
    {
        // Declared before the engine, so the engine goes first and drops its callback while the
        // recorder still exists. The handler is then left empty; it does not fall back to the
        // fixture's calls_.
        CallRecorder freed_with_its_engine;
        AgoraAvCallEngine engine(&freed_with_its_engine, false, holder_.get());
        EXPECT_EQ(CAGEngineEventHandler::Instance().Callback(), &freed_with_its_engine);
    }
    EXPECT_EQ(CAGEngineEventHandler::Instance().Callback(), nullptr);

    CallRecorder later;
    auto earlier = std::make_unique<AgoraAvCallEngine>(&calls_, false, holder_.get());
    AgoraAvCallEngine latest(&later, false, holder_.get());
    // The handler holds &later by now. An engine on its way out clears the handler just if its own
    // callback is still the one set, so this leaves it alone.
    earlier.reset();
    EXPECT_EQ(CAGEngineEventHandler::Instance().Callback(), &later);
}

// An event being delivered when its callback is released: the release
// returns only after the delivery has, so the callback can be freed then.
TEST(CallEventHandler, ReleasingWaitsForAnEventBeingDelivered)
{
    // inside is set once delivery has begun and done 200 ms later, which leaves a gap in which the
    // release can be tried. Both are atomic because the event thread writes them while the test
    // thread reads.
    struct SlowRecorder : CallRecorder {
        std::atomic<bool> inside{false};
        std::atomic<bool> done{false};
        void OnApiCallExecuted(const char*, int) override
        {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            done = true;
        }
    };
    CAGEngineEventHandler handler;
    SlowRecorder slow;
    handler.SetCallback(&slow);
    std::thread event_thread([&] { handler.OnApiCallExecuted("setParameters", 0); });
    // Released before the delivery began, the callback would not be called at all and the test
    // would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return slow.inside.load(); }));
    handler.ReleaseCallback(&slow);
    // Without the wait inside ReleaseCallback, done would still be false, as the recorder sleeps
    // for most of 200 ms more.
    EXPECT_TRUE(slow.done);
    event_thread.join();
    EXPECT_EQ(handler.Callback(), nullptr);
}

TEST_F(CallEngineTest, ParameterSettingsGoOutAsTheirTexts)
{
    const size_t from = Log(*holder_).size();
    EXPECT_TRUE(engine_->MuteLocalVideo(true));
    EXPECT_TRUE(engine_->MuteLocalAudio(false));
    EXPECT_TRUE(engine_->MuteRemoteAudio(42, true));
    EXPECT_TRUE(engine_->MuteRemoteVideo(42, false));
    EXPECT_TRUE(engine_->SetClientRole(false));
    // Five operations give six texts: the four mutes send one each, and the change to listener
    // sends two, one for the microphone and one for the camera.
    EXPECT_EQ(
        Texts(Log(*holder_), from),
        (std::vector<std::string>{
            R"(parameters  {"rtc.video.mute_me":true,"che.video.local.send":false} 0)",
            R"(parameters  {"rtc.audio.mute_me":false,"che.audio.mute_me":false} 0)",
            R"(object rtc.audio.mute_peer {"uid":42,"mute":true} 0)",
            R"(object rtc.video.mute_peer {"uid":42,"mute":false} 0)",
            R"(parameters  {"rtc.audio.mute_me":true,"che.audio.mute_me":true} 0)",
            R"(parameters  {"rtc.video.capture":false,"che.video.local.capture":false,"che.video.local.render":false,"che.video.local.send":false} 0)"}));
    EXPECT_EQ(holder_->Record()->local_video_muted, 1);
    // Set by the role change: MuteLocalAudio(false) had opened the microphone, and becoming a
    // listener muted it again.
    EXPECT_EQ(holder_->Record()->local_audio_muted, 1);
    EXPECT_EQ(holder_->Record()->remote_audio_muted, 1);
}

// A listener sends no audio; made a broadcaster again, its microphone is as
// its user last switched it, never opened by the role alone.
TEST_F(CallEngineTest, ABroadcasterAgainKeepsTheMicrophoneItsUserSwitched)
{
    const char* muted = R"(parameters  {"rtc.audio.mute_me":true,"che.audio.mute_me":true} 0)";
    const char* open = R"(parameters  {"rtc.audio.mute_me":false,"che.audio.mute_me":false} 0)";
    // Both passes use the same engine, so the second also shows that a newer switch replaces the
    // one remembered from the first.
    for (const bool switched_off : {true, false}) {
        SCOPED_TRACE(switched_off);
        EXPECT_TRUE(engine_->MuteLocalAudio(switched_off));
        const size_t from = Log(*holder_).size();
        EXPECT_TRUE(engine_->SetClientRole(false));
        EXPECT_EQ(holder_->Record()->local_audio_muted, 1);
        EXPECT_TRUE(engine_->SetClientRole(true));
        const std::vector<std::string> texts = Texts(Log(*holder_), from);
        // Two texts per role change, the microphone's first in each pair: 0 and 1 for the
        // listener, 2 and 3 for the broadcaster.
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[0], muted) << "a listener";
        EXPECT_EQ(texts[2], switched_off ? muted : open) << "a broadcaster again";
        EXPECT_EQ(holder_->Record()->local_audio_muted, switched_off ? 1 : 0);
    }
}

TEST_F(CallEngineTest, SetClientRoleReportsSuccessEvenWhenTheSdkRefuses)
{
    // After a release the next operation makes a fresh SDK engine that is
    // never initialised again: it refuses every setting.
    ASSERT_TRUE(engine_->ReleaseManager());
    EXPECT_TRUE(engine_->SetClientRole(true));
    EXPECT_FALSE(engine_->MuteLocalAudio(false));
    EXPECT_FALSE(engine_->StartAudioRecording("/tmp/x.aac"));
    EXPECT_FALSE(engine_->IsAudioRecording());
    const std::vector<ParameterCall> log = Log(*holder_);
    // The fresh engine's log starts empty. The role change adds two entries and the mute one; the
    // refused recording adds none.
    ASSERT_EQ(log.size(), 3u);
    for (const ParameterCall& call : log)
        EXPECT_EQ(call.result, -7) << call.value;
    EXPECT_EQ(holder_->Record()->local_audio_muted, 0);
}

TEST_F(CallEngineTest, TheSdkLogGoesIntoTheLogFolderElseBesideTheProgram)
{
    QTemporaryDir folder;
    const std::wstring logs = (folder.path() + QStringLiteral("/")).toStdWString();
    ASSERT_TRUE(engine_->SetLogPath(logs));
    EXPECT_EQ(Log(*holder_).back().key, "rtc.log_file");
    EXPECT_EQ(Log(*holder_).back().value, (folder.path() + QStringLiteral("/agorasdk.log")).toStdString());
    // A folder that does not exist is no failure: the call succeeds and the log goes beside the
    // program, under a name with other capitals.
    ASSERT_TRUE(engine_->SetLogPath(L"/no/such/folder/"));
    EXPECT_EQ(Log(*holder_).back().value,
              (QCoreApplication::applicationDirPath() + QStringLiteral("/AgoraSDK.log")).toStdString());
    EXPECT_EQ(AgoraAvCallEngine::LogFileFor(L"C:\\logs\\"),
              (QCoreApplication::applicationDirPath() + QStringLiteral("/AgoraSDK.log")).toStdString());

    // The SDK writes its lines there.
    ASSERT_TRUE(engine_->SetLogPath(logs));
    // The join's result is not checked: with nothing on port 1 no call comes about, and the line
    // in the log is what counts.
    engine_->JoinCall("key", "lesson", 9, true);
    engine_->LeaveCall();
    QFile file(folder.filePath(QStringLiteral("agorasdk.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("join channel lesson as 9"));
}

TEST_F(CallEngineTest, RecordingTheMicrophone)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("12_30_00.aac")).toStdString();
    // The folder "no" was not made, so the file cannot be opened; a failed start must not leave
    // the engine recording.
    EXPECT_FALSE(engine_->StartAudioRecording(folder.filePath(QStringLiteral("no/x.aac")).toStdString()));
    EXPECT_FALSE(engine_->IsAudioRecording());
    ASSERT_TRUE(engine_->StartAudioRecording(path));
    EXPECT_TRUE(engine_->IsAudioRecording());
    EXPECT_EQ(Log(*holder_).back().value, R"({"filePath":")" + path + R"(","quality":2})");
    // Gives the recording time to put sound into the file, whose size is checked once it is
    // stopped.
    QTest::qWait(300);
    ASSERT_TRUE(engine_->StopAudioRecording());
    EXPECT_FALSE(engine_->IsAudioRecording());
    EXPECT_GT(QFileInfo(QString::fromStdString(path)).size(), 0);
}

TEST_F(CallEngineTest, DeviceMapsAreFilledNotReplaced)
{
    // An id of more than 600 characters with Chinese text in it shows up cutting and wrong
    // decoding; mic-a stands last here but comes first in the map.
    DeviceCatalog::Instance().SetTestDevices(
        DeviceKind::kMicrophone,
        {{"mic-b", "Mic B"}, {"usb-麦克风-" + std::string(600, '9'), "麦克风"}, {"mic-a", "Mic A"}});
    DeviceNames devices;
    ASSERT_TRUE(engine_->GetAudioDeviceInfo(devices));
    // The second call adds to a filled map and must not double the entries.
    ASSERT_TRUE(engine_->GetAudioDeviceInfo(devices));
    ASSERT_EQ(devices.size(), 3u);  // each once
    const std::wstring long_id = L"usb-麦克风-" + std::wstring(600, L'9');
    EXPECT_EQ(devices.begin()->first, L"mic-a");  // ordered by id
    EXPECT_EQ(devices[long_id], L"麦克风");       // whole, decoded as UTF-8

    // An id that comes back under another name keeps the name it had; a
    // device that went away stays in a map it was put into.
    DeviceCatalog::Instance().SetTestDevices(DeviceKind::kMicrophone, {{"mic-a", "Renamed"}});
    ASSERT_TRUE(engine_->GetAudioDeviceInfo(devices));
    EXPECT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[L"mic-a"], L"Mic A");
    DeviceNames fresh;
    engine_->GetAudioDeviceInfo(fresh);
    EXPECT_EQ(fresh, (DeviceNames{{L"mic-a", L"Renamed"}}));

    // Choosing and reading back the device in use, ids passed whole.
    DeviceCatalog::Instance().SetTestDevices(DeviceKind::kMicrophone,
                                             {{"mic-a", "A"}, {"usb-麦克风-" + std::string(600, '9'), "B"}});
    std::wstring current;
    // Nothing has been chosen yet, and the first device listed is taken as the one in use.
    ASSERT_TRUE(engine_->GetAudioDevice(current));
    EXPECT_EQ(current, L"mic-a");
    ASSERT_TRUE(engine_->SetAudioDevice(long_id));
    ASSERT_TRUE(engine_->GetAudioDevice(current));
    EXPECT_EQ(current, long_id);
    ASSERT_TRUE(engine_->GetPlayoutDevice(current));
    EXPECT_EQ(current, L"test-speaker");
    ASSERT_TRUE(engine_->GetCameraDevice(current));
    EXPECT_EQ(current, L"test-camera");
    DeviceNames cameras;
    engine_->GetCameraDeviceInfo(cameras);
    EXPECT_EQ(cameras, (DeviceNames{{L"test-camera", L"Test camera"}}));

    int volume = -1;
    ASSERT_TRUE(engine_->SetPlayoutVolume(90));
    ASSERT_TRUE(engine_->GetPlayoutVolume(&volume));
    EXPECT_EQ(volume, 90);
    EXPECT_FALSE(engine_->GetAudioDeviceMute());
    ASSERT_TRUE(engine_->SetAudioDeviceMute(true));
    EXPECT_TRUE(engine_->GetAudioDeviceMute());
    EXPECT_FALSE(engine_->GetAudioVolume(nullptr));
}

TEST_F(CallEngineTest, WithoutManagersTheDeviceOperationsSayWhatTheyCan)
{
    // Without managers the answers differ by kind: listings succeed and leave the map as it was,
    // device tests and the volume and mute setters succeed too, while reading or choosing the
    // device in use and reading a volume fail.
    ASSERT_TRUE(engine_->ReleaseManager());
    DeviceNames devices{{L"kept", L"Kept"}};
    EXPECT_TRUE(engine_->GetCameraDeviceInfo(devices));
    EXPECT_TRUE(engine_->GetAudioDeviceInfo(devices));
    EXPECT_TRUE(engine_->GetPlayoutDeviceInfo(devices));
    EXPECT_EQ(devices, (DeviceNames{{L"kept", L"Kept"}}));
    std::wstring id = L"x";
    EXPECT_FALSE(engine_->GetCameraDevice(id));
    EXPECT_FALSE(engine_->GetAudioDevice(id));
    EXPECT_FALSE(engine_->GetPlayoutDevice(id));
    EXPECT_FALSE(engine_->SetCameraDevice(L"test-camera"));
    EXPECT_FALSE(engine_->SetAudioDevice(L"test-microphone"));
    EXPECT_FALSE(engine_->SetPlayoutDevice(L"test-speaker"));
    int volume = -1;
    EXPECT_FALSE(engine_->GetAudioVolume(&volume));
    // The failed read still writes 0 over the -1, so a caller that ignores the result sees 0 and
    // not its old value.
    EXPECT_EQ(volume, 0);
    EXPECT_FALSE(engine_->GetPlayoutVolume(&volume));
    EXPECT_TRUE(engine_->SetAudioVolume(10));
    EXPECT_TRUE(engine_->SetPlayoutDeviceMute(true));
    EXPECT_TRUE(engine_->GetPlayoutDeviceMute());
    // Reads muted though nothing muted the microphone; with managers but no SDK devices, as in the
    // next test, the speaker's mute reads false.
    EXPECT_TRUE(engine_->GetAudioDeviceMute());
    EXPECT_TRUE(engine_->CameraTest(nullptr));
    EXPECT_TRUE(engine_->AudioTest(true));
    EXPECT_TRUE(engine_->PlayoutTest(nullptr));
}

TEST(CallEngineWithoutSdkDevices, VolumesReadZeroAndMutesReadUnmuted)
{
    // An SDK that gives no engine object: the managers exist but hold no
    // device manager.
    AgoraEngineHolder holder(Context(1), [] { return static_cast<rtcsdk::RtcEngine*>(nullptr); });
    CallRecorder calls;
    AgoraAvCallEngine engine(&calls, true, &holder);
    int volume = -1;
    EXPECT_TRUE(engine.GetAudioVolume(&volume));
    EXPECT_EQ(volume, 0);
    EXPECT_FALSE(engine.GetPlayoutDeviceMute());
    std::wstring id = L"x";
    // Succeeds and empties the id, unlike the case without managers, where the same call fails.
    EXPECT_TRUE(engine.GetCameraDevice(id));
    EXPECT_EQ(id, L"");
    EXPECT_TRUE(engine.SetCameraDevice(L"test-camera"));
    // These need the engine object itself and so fail, where the device calls above report
    // success.
    EXPECT_FALSE(engine.JoinCall("k", "c", 1, true));
    EXPECT_FALSE(engine.NetworkTest(true));
    EXPECT_FALSE(engine.SetLogPath(L"/tmp/"));
    CAGEngineEventHandler::Instance().SetCallback(nullptr);
}

TEST_F(CallEngineTest, DeviceTests)
{
    // Microphone: the level every 200 ms, the local user first.
    ASSERT_TRUE(engine_->AudioTest(true));
    // Starting the test turns on volume reports at 200 ms; joining a call asks for 2000.
    EXPECT_EQ(Log(*holder_).back().value, R"({"interval":200,"smooth":3})");
    // The text stops after the level's first digit, as WaitFor is satisfied by the beginning of an
    // event and the exact level may vary.
    ASSERT_TRUE(calls_.WaitFor("OnAudioVolumeIndication 0|1"));  // 1xx: the tone is at half scale
    ASSERT_TRUE(engine_->AudioTest(false));

    // Network: the last-mile quality (nothing listens on port 1: down).
    ASSERT_TRUE(engine_->NetworkTest(true));
    ASSERT_TRUE(calls_.WaitFor("onLastmileQuality 6"));
    EXPECT_TRUE(engine_->NetworkTest(false));

    // Speaker: a file played until stopped.
    QTemporaryDir folder;
    const std::string sound = folder.filePath(QStringLiteral("ding.wav")).toStdString();
    ASSERT_TRUE(engine_->StartAudioRecording(sound));
    QTest::qWait(100);
    engine_->StopAudioRecording();
    ASSERT_TRUE(engine_->PlayoutTest(sound.c_str()));
    EXPECT_TRUE(holder_->Engine()->PlaybackTestRunning());
    ASSERT_TRUE(engine_->PlayoutTest(nullptr));
    EXPECT_FALSE(holder_->Engine()->PlaybackTestRunning());
    EXPECT_TRUE(engine_->PlayoutTest((sound + ".missing").c_str()));  // true whatever the SDK says

    // Camera: the preview in the window, stopped by a null one.
    QWidget window;
    window.resize(160, 90);
    window.show();
    ASSERT_TRUE(engine_->CameraTest(reinterpret_cast<WindowHandle>(window.winId())));
    ASSERT_TRUE(calls_.WaitFor("OnFirstLocalVideoFrame 320|180|"));
    EXPECT_TRUE(holder_->Engine()->PreviewRunning());
    // The view is waited for, not checked at once, as it may be added to the window after
    // CameraTest has returned.
    ASSERT_TRUE(WaitUntil([&] { return window.findChild<rtcsdk::VideoView*>() != nullptr; }));
    ASSERT_TRUE(engine_->CameraTest(nullptr));
    EXPECT_FALSE(holder_->Engine()->PreviewRunning());
    EXPECT_TRUE(WaitUntil([&] { return window.findChild<rtcsdk::VideoView*>() == nullptr; }));
    EXPECT_TRUE(
        engine_->CameraTest(reinterpret_cast<WindowHandle>(uintptr_t{0x7fff1234})));  // no such window
}

// Tests that need real joins, over a broker started for each test with two call accounts. broker_
// is declared before the holder and the engine and outlives them, so an engine still in a call at
// the end finds its server there.
class CallEngineBrokerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceCatalog::Instance().SetSystemDevicesListed(false);
        DeviceCatalog::Instance().UseStandardTestDevices(true);
        broker_ = std::make_unique<MosquittoBroker>();
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        ASSERT_TRUE(broker_->ProvisionCall(kCallChannel, {{1001, "ck-1001"}, {1002, "ck-1002"}}))
            << broker_->Error();
        holder_ = std::make_unique<AgoraEngineHolder>(Context(broker_->Port()));
        engine_ = std::make_unique<AgoraAvCallEngine>(&calls_, true, holder_.get());
    }
    void TearDown() override
    {
        engine_.reset();
        holder_.reset();
        CAGEngineEventHandler::Instance().SetCallback(nullptr);
    }

    CallRecorder calls_;
    std::unique_ptr<MosquittoBroker> broker_;
    std::unique_ptr<AgoraEngineHolder> holder_;
    std::unique_ptr<AgoraAvCallEngine> engine_;
};

TEST_F(CallEngineBrokerTest, JoinSetsTheIndicationFirstAndAFailedJoinKeepsTheChannel)
{
    ASSERT_TRUE(engine_->JoinCall("ck-1001", kCallChannel, 1001, true));
    const std::vector<ParameterCall> log = Log(*holder_);
    // The volume setting is the last one in the log, and the channel is on record when JoinCall
    // returns; that the join worked is told later by the event.
    EXPECT_EQ(log.back().key, "che.audio.volume_indication");
    EXPECT_EQ(log.back().value, R"({"interval":2000,"smooth":3})");
    EXPECT_EQ(holder_->Record()->channel, kCallChannel);
    ASSERT_TRUE(calls_.WaitFor(std::string("OnJoinChannel ") + kCallChannel + "|1001"));
    EXPECT_TRUE(calls_.WaitFor("OnNetworkQuality 0|"));

    EXPECT_FALSE(engine_->JoinCall("ck-1001", "other", 1001, true));  // already in a call
    EXPECT_EQ(holder_->Record()->channel, kCallChannel);
    ASSERT_TRUE(engine_->LeaveCall());
    EXPECT_TRUE(calls_.WaitFor("OnLeaveChannel"));
}

TEST_F(CallEngineBrokerTest, TwoClientsSeeEachOtherWhileTheSignallingAccountStaysOnline)
{
    // The same account is in the lesson's signalling channel meanwhile.
    const std::string lesson = "sig-lesson-7";
    // Signalling and calls use separate channels and keys for the same account 1001, so a clash
    // between the two sessions would show up as a logout or a lost channel below.
    ASSERT_TRUE(broker_->Provision(lesson, {{"1001", "sk-1001"}})) << broker_->Error();
    sigsdk::SignalOptions options;
    options.port = broker_->Port();
    ChatRecorder chat;
    AgoraChatEngine signalling(&chat, sigsdk::CreateSignalInstance("app", 3, options));
    signalling.SetLoginRetry(std::chrono::seconds(5), 3);
    ASSERT_TRUE(signalling.Login("sk-1001", 1001, 0));
    ASSERT_TRUE(chat.WaitForCount("login 0|1001", 1));
    ASSERT_TRUE(signalling.JoinChat(lesson));
    ASSERT_TRUE(chat.WaitForCount("joined 0|", 1));

    ASSERT_TRUE(engine_->JoinCall("ck-1001", kCallChannel, 1001, true));
    ASSERT_TRUE(calls_.WaitFor("OnJoinChannel"));
    // The other client runs in a process of its own: this engine's SDK is
    // the process's.
    QProcess member;
    // The member's errors go to the test's own error output, which keeps its standard output free
    // for the line read below.
    member.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    member.start(QStringLiteral(RTC_MEMBER_PROGRAM),
                 {QString::number(broker_->Port()), QString::fromLatin1(kCallChannel), QStringLiteral("1002"),
                  QStringLiteral("ck-1002")});
    ASSERT_TRUE(member.waitForReadyRead(10000));
    // The member's first line tells that it has joined; the commands follow after that.
    EXPECT_TRUE(member.readLine().startsWith("joined 1002"));
    ASSERT_TRUE(calls_.WaitFor("OnUserJoined 1002|"));
    member.write("mute-audio 1\n");
    member.waitForBytesWritten(5000);
    ASSERT_TRUE(calls_.WaitFor("OnUserMuteAudio 1002|1"));
    member.write("leave\n");
    member.waitForBytesWritten(5000);
    ASSERT_TRUE(calls_.WaitFor("OnUserOffline 1002|0"));
    // With its input closed the member is expected to exit by itself.
    member.closeWriteChannel();
    EXPECT_TRUE(member.waitForFinished(5000));

    ASSERT_TRUE(engine_->LeaveCall());
    ASSERT_TRUE(calls_.WaitFor("OnLeaveChannel"));
    // The signalling connection never noticed.
    ASSERT_TRUE(signalling.SendChannelMessage(lesson, "still here"));
    ASSERT_TRUE(chat.WaitForCount("channel ", 1));
    // Checked after the message has gone round, so a logout or leave set off by the call should
    // have been recorded by then.
    EXPECT_TRUE(chat.Lines("logout").empty());
    EXPECT_TRUE(chat.Lines("left").empty());
    signalling.ReleaseManager();
}

}  // namespace
}  // namespace velqo::test
