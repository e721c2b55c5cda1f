// The older wrapper library over the two SDK stand-ins: signalling and media
// members on a private broker, devices and their tests, the network probe,
// and window events that arrive on the user-interface thread.
#include "platform/rtcbridge/agora_manager.h"
#include "platform/rtcbridge/agora_object.h"
#include "platform/rtcbridge/device_manager.h"
#include "platform/rtcbridge/media_manager.h"
#include "platform/rtcbridge/rtcbridge_event.h"
#include "platform/rtcbridge/signaling_manager.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/sigsdk/signal_instance.h"
#include "tests/platform/rtcsdk_test_support.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <mutex>
#include <thread>

namespace velqo::test {
namespace {

using rtcbridge::AgoraManager;
using rtcbridge::RtcBridgeEvent;

// The names hold Chinese text, a blank and "/", which separates topic levels in MQTT. Messages
// arrive only if such names come through the broker unharmed.
constexpr char kLesson[] = "sig-课堂 57";
constexpr char kCall[] = "comm-57/课";

// The 50 ms intervals make reports come quickly enough for polling tests. The join and login
// limits of 5000 ms stay below the 8000 ms the tests wait for a join.
rtcbridge::RtcBridgeSettings Settings(int port)
{
    rtcbridge::RtcBridgeSettings settings;
    settings.app_id = kTestAppId;
    settings.broker_port = port;
    settings.quality_interval = std::chrono::milliseconds(50);
    settings.join_timeout = std::chrono::milliseconds(5000);
    settings.login_retry_time = std::chrono::milliseconds(5000);
    settings.volume_interval_ms = 50;
    return settings;
}

// A window as a classroom makes one: its own callback base and the factory
// that hands it over, plus an object that takes the media events.
class TestWindow : public rtcbridge::SignalingCallbackImpl, public rtcbridge::SignalingCallbackFactory {
public:
    // Owns copies of the text, because the callbacks hand over bare pointers and sizes.
    struct Received {
        std::string channel;
        std::string account;
        uint32_t uid = 0;
        std::string text;
    };

    // The window is its own callback, so nothing new is made here. Whoever receives the pointer
    // does not own it, and the window must outlive the manager.
    rtcbridge::SignalingCallback* CreateInstance() override { return this; }

    void onLoginSuccess(uint32_t uid, int) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        login_uid_ = uid;
        // Noted so that a test can tell whether callbacks run on a thread other than its own.
        callback_thread_ = std::this_thread::get_id();
    }
    void onChannelJoined(const char* channel, size_t size) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Built from pointer and size, so it does not rely on a terminating zero.
        joined_ = std::string(channel, size);
    }
    void onChannelUserList(int count, char** accounts, uint32_t*) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (int i = 0; i < count; ++i)
            members_.push_back(accounts[i]);
    }
    void onMessageChannelReceive(const char* channel, size_t channel_size, const char* account,
                                 size_t account_size, uint32_t uid, const char* text,
                                 size_t text_size) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        channel_messages_.push_back({std::string(channel, channel_size), std::string(account, account_size),
                                     uid, std::string(text, text_size)});
    }
    void onMessageInstantReceive(const char* account, size_t account_size, uint32_t uid, const char* text,
                                 size_t text_size) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // A message from one member to another has no channel, so that field stays empty.
        peer_messages_.push_back({"", std::string(account, account_size), uid, std::string(text, text_size)});
    }

    // This and the getters below return copies made under the lock, as a callback may change the
    // originals while the test is looking at the result.
    std::string Joined()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return joined_;
    }
    uint32_t LoginUid()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return login_uid_;
    }
    std::thread::id CallbackThread()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return callback_thread_;
    }
    std::vector<Received> ChannelMessages()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return channel_messages_;
    }
    std::vector<Received> PeerMessages()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return peer_messages_;
    }

private:
    // Guards all the fields below, which callbacks write on one thread while the test reads them
    // on another.
    std::mutex mutex_;
    std::string joined_;
    uint32_t login_uid_ = 0;
    std::thread::id callback_thread_;
    std::vector<std::string> members_;
    std::vector<Received> channel_messages_;
    std::vector<Received> peer_messages_;
};

// Keeps the events rtcbridge sends to a window and the thread they came on.
class EventSink : public QObject {
public:
    struct Seen {
        int message = 0;
        long long value = 0;
        bool on_ui_thread = false;
    };

    // MessageOf gives 0 for an event that is not from the bridge. Such events go on to QObject,
    // and only the others may be cast to RtcBridgeEvent.
    bool event(QEvent* event) override
    {
        const int message = RtcBridgeEvent::MessageOf(event);
        if (!message)
            return QObject::event(event);
        auto* bridge = static_cast<RtcBridgeEvent*>(event);
        // What value means depends on the message: the member's uid for arrivals and departures,
        // Quality() for the rest. Volume events are read through Quality() too.
        long long value = bridge->Quality();
        if (message == RtcBridgeEvent::kUserJoined || message == RtcBridgeEvent::kUserOffline)
            value = bridge->Uid();
        seen.push_back({message, value, QThread::currentThread() == qApp->thread()});
        return true;
    }
    int Count(int message) const
    {
        int count = 0;
        for (const Seen& one : seen)
            count += one.message == message;
        // The comparison adds 1 for a match and 0 otherwise.
        return count;
    }
    bool Has(int message, long long value) const
    {
        for (const Seen& one : seen)
            if (one.message == message && one.value == value)
                return true;
        return false;
    }
    // Also true when nothing was seen, so the tests first wait for an event and then ask.
    bool AllOnUiThread() const
    {
        for (const Seen& one : seen)
            if (!one.on_ui_thread)
                return false;
        return true;
    }

    // Has no lock and so relies on events being delivered on the thread that reads it;
    // on_ui_thread records whether that held.
    std::vector<Seen> seen;
};

// One broker serves all tests of a suite. The derived device fixture is a suite of its own and
// runs these static steps again with the same pointer, which is why it is set back to null after
// the delete.
class RtcBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UseTestDevicesOnly();
        broker_ = new MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        // Only these two uids are set up for the lesson and its call, so Join is used with 5701
        // and 5702.
        ASSERT_TRUE(broker_->ProvisionLesson(kLesson, kCall, {5701, 5702})) << broker_->Error();
    }
    static void TearDownTestSuite()
    {
        delete broker_;
        broker_ = nullptr;
    }

    // The manager is declared last and therefore destroyed first, while the window and the event
    // sink it points to still exist.
    struct Member {
        TestWindow window;
        EventSink media;
        std::unique_ptr<AgoraManager> manager;
    };

    // Set up the way the classroom window does it, right after making the
    // manager: the start waits for the event loop.
    std::unique_ptr<Member> Join(unsigned uid, bool media)
    {
        // Lives on the heap because the manager keeps pointers to its window and sink; returning
        // the unique_ptr leaves their addresses unchanged.
        auto member = std::make_unique<Member>();
        member->manager = std::make_unique<AgoraManager>(&member->window, Settings(broker_->Port()));
        rtcbridge::SignalingManager* signaling = member->manager->GetSignalingManager();
        signaling->set_channel(kLesson);
        signaling->uid = uid;
        signaling->set_username(std::to_string(uid));
        signaling->set_token("sk-" + std::to_string(uid));
        // Without this block the member has no call name or key and takes part in signalling
        // alone.
        if (media) {
            member->manager->GetMediaManager()->set_channel_name(kCall);
            member->manager->GetMediaManager()->set_channel_key("ck-" + std::to_string(uid));
            member->manager->GetMediaManager()->SetMsgHandlerWnd(&member->media);
        }
        return member;
    }

    static MosquittoBroker* broker_;
};

MosquittoBroker* RtcBridgeTest::broker_ = nullptr;

TEST_F(RtcBridgeTest, TwoMembersLogInJoinAndExchangeMessages)
{
    auto first = Join(5701, false);
    auto second = Join(5702, false);
    EXPECT_EQ(first->window.GetSignalingManager(), first->manager->GetSignalingManager());
    // Both must be in the lesson before anything is sent, or the message could go out before the
    // second member listens.
    ASSERT_TRUE(WaitUntil(
        [&] { return first->window.Joined() == kLesson && second->window.Joined() == kLesson; }, 8000));
    EXPECT_EQ(first->window.LoginUid(), 5701u);
    // Signalling callbacks run on the SDK's thread, as the windows expect.
    EXPECT_NE(first->window.CallbackThread(), std::thread::id());
    // A default id stands for no thread and would differ from this thread as well, so the check
    // above is needed to rule out a callback that never came.
    EXPECT_NE(first->window.CallbackThread(), std::this_thread::get_id());

    const std::string board = "{\"code\":\"12\",\"text\":\"板书 ✓\"}";
    const std::string message_id = "board";
    // Sizes are in bytes without the terminating zero: sizeof(kLesson) is 14 and the name takes
    // 13, because each Chinese character needs three bytes in UTF-8.
    first->manager->GetSignalingManager()->GetRtcbridge()->MessageChannelSend(
        kLesson, sizeof(kLesson) - 1, board.data(), board.size(), message_id.data(), message_id.size());
    ASSERT_TRUE(WaitUntil([&] { return !second->window.ChannelMessages().empty(); }));
    // Copied, because the list returned by ChannelMessages() is a temporary that is gone after
    // this statement.
    const TestWindow::Received got = second->window.ChannelMessages().front();
    EXPECT_EQ(got.channel, kLesson);
    EXPECT_EQ(got.account, "5701");
    EXPECT_EQ(got.uid, 5701u);
    EXPECT_EQ(got.text, board);

    const std::string answer = "ok";
    // Each text is followed by its length: 4 for "5701" and 2 for the message id "00".
    second->manager->GetSignalingManager()->GetRtcbridge()->MessageInstantSend("5701", 4, 5701, answer.data(),
                                                                               answer.size(), "00", 2);
    ASSERT_TRUE(WaitUntil([&] { return !first->window.PeerMessages().empty(); }));
    EXPECT_EQ(first->window.PeerMessages().front().account, "5702");
    EXPECT_EQ(first->window.PeerMessages().front().text, "ok");
}

TEST_F(RtcBridgeTest, MediaMembersReachTheWindowOnTheUserInterfaceThread)
{
    auto first = Join(5701, true);
    ASSERT_TRUE(WaitUntil([&] { return first->window.Joined() == kLesson; }, 8000));
    // Made only once the first is in the lesson, so the two waits below cover both directions: the
    // first hears of a newcomer, and the second hears of a member already there.
    auto second = Join(5702, true);
    ASSERT_TRUE(WaitUntil([&] { return first->media.Has(RtcBridgeEvent::kUserJoined, 5702); }, 8000));
    ASSERT_TRUE(WaitUntil([&] { return second->media.Has(RtcBridgeEvent::kUserJoined, 5701); }, 8000));

    // The second leaves the media channel the way the window does it.
    rtcbridge::CAgoraObject* agora = rtcbridge::CAgoraObject::GetAgoraObject(nullptr, nullptr);
    // With two managers alive, the call without arguments gives the object of the newer one.
    ASSERT_EQ(agora, second->manager->GetAgoraObject());
    EXPECT_TRUE(agora->LeaveChannel());
    ASSERT_TRUE(WaitUntil([&] { return first->media.Has(RtcBridgeEvent::kUserOffline, 5702); }, 8000));
    // Checked after both sinks have seen an event, since an empty list would pass as well.
    EXPECT_TRUE(first->media.AllOnUiThread());
    EXPECT_TRUE(second->media.AllOnUiThread());

    // The object of a manager that went is never handed out again.
    second.reset();
    // With the newer manager gone, the call falls back to the object of the one still alive.
    EXPECT_EQ(rtcbridge::CAgoraObject::GetAgoraObject(nullptr, nullptr), first->manager->GetAgoraObject());
}

TEST_F(RtcBridgeTest, ADeviceManagerAloneHasNoSignallingOrMedia)
{
    // Without a callback factory there is nobody to take signalling events, and neither that
    // manager nor the media one is made.
    AgoraManager manager(nullptr, Settings(broker_->Port()));
    EXPECT_EQ(manager.GetSignalingManager(), nullptr);
    EXPECT_EQ(manager.GetMediaManager(), nullptr);
    ASSERT_NE(manager.GetDeviceManager(), nullptr);
    ASSERT_NE(manager.GetRtcEngine(), nullptr);
}

// Gives each test two speakers with known ids and a manager without a window. The broker still
// comes from the base fixture.
class RtcBridgeDeviceTest : public RtcBridgeTest {
protected:
    void SetUp() override
    {
        // The speakers are put in place before the manager is made, so it starts with them in the
        // catalogue.
        rtcsdk::DeviceCatalog::Instance().SetTestDevices(rtcsdk::DeviceKind::kSpeaker,
                                                         {{"spk-1", "扬声器 1"}, {"spk-2", "Speaker 2"}});
        manager_ = std::make_unique<AgoraManager>(nullptr, Settings(broker_->Port()));
    }
    void TearDown() override
    {
        // The manager goes first, so its engine is not running while the devices change. The
        // catalogue is shared by the whole process, so the two speakers must not stay for later
        // tests.
        manager_.reset();
        UseTestDevicesOnly();
    }

    // A short silent PCM wave file.
    std::string WaveFile()
    {
        const QString path = dir_.filePath(QStringLiteral("tone.wav"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QDataStream out(&file);
        // QDataStream writes big-endian unless told otherwise, while the numbers in a RIFF file
        // are little-endian.
        out.setByteOrder(QDataStream::LittleEndian);
        // At 8000 samples a second this is one second of sound.
        const quint32 samples = 8000;
        // writeRawData adds no length in front, which operator<< would do for a char pointer.
        out.writeRawData("RIFF", 4);
        // Counts the bytes after this field: 36 of remaining header and 16000 of samples make
        // 16036, so the whole file has 16044.
        out << quint32(36 + samples * 2);
        out.writeRawData("WAVEfmt ", 8);
        // In order: the size of this block, PCM, one channel, the sample rate, bytes per second
        // (8000 * 2), bytes per sample frame and bits per sample. They must agree with each other
        // and with the samples written below.
        out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
            << quint16(16);
        out.writeRawData("data", 4);
        out << quint32(samples * 2);
        // Twenty samples high and twenty low make a period of 40, a square wave of 200 Hz at this
        // rate.
        for (quint32 i = 0; i < samples; ++i)
            out << qint16((i % 40) < 20 ? 3000 : -3000);
        return path.toStdString();
    }

    // Removed with the fixture, after TearDown has dropped the manager that may still have the
    // wave file in use.
    QTemporaryDir dir_;
    std::unique_ptr<AgoraManager> manager_;
};

TEST_F(RtcBridgeDeviceTest, ListsAndChoosesDevices)
{
    rtcbridge::DeviceManager* devices = manager_->GetDeviceManager();
    // Starts with a stale entry: a size of exactly 2 afterwards shows that the list is replaced
    // and not added to.
    std::vector<DeviceInfo> speakers{{L"stale", L"stale"}};
    devices->GetPlayoutDeviceNameList(speakers);
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(speakers[0].name, L"扬声器 1");
    EXPECT_EQ(speakers[0].id, L"spk-1");
    EXPECT_EQ(speakers[1].id, L"spk-2");
    std::vector<DeviceInfo> microphones;
    devices->GetAudioInDeviceNameList(microphones);
    ASSERT_EQ(microphones.size(), 1u);
    EXPECT_EQ(microphones[0].id, L"test-microphone");
    std::vector<DeviceInfo> cameras;
    devices->GetCameraDeviceNameList(cameras);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].id, L"test-camera");

    EXPECT_TRUE(devices->SetPlayoutCurrentDevice(L"spk-2"));
    // An id that is not in the list must be refused, and the caller learns of it from the result.
    EXPECT_FALSE(devices->SetPlayoutCurrentDevice(L"no-such-speaker"));
    EXPECT_TRUE(devices->SetMicCurrentDevice(L"test-microphone"));
    EXPECT_FALSE(devices->SetCameraCurrentDevice(L"no-such-camera"));
}

TEST_F(RtcBridgeDeviceTest, TestsToggleAndTheMicrophoneLevelsReachItsWindow)
{
    rtcbridge::RtcBridgeSettings settings = Settings(broker_->Port());
    settings.test_sound = WaveFile();
    // Replaces the manager from SetUp, as the test sound has to be in the settings when a manager
    // is made. The new one is built before the old one goes, so for a moment both exist.
    manager_ = std::make_unique<AgoraManager>(nullptr, settings);
    rtcbridge::DeviceManager* devices = manager_->GetDeviceManager();

    // An index outside the list starts nothing.
    devices->TestingPlayoutDevice(-1);
    EXPECT_FALSE(devices->PlayoutIsTesting());
    // The index counts from 0, so this is "Speaker 2". The same call starts a test and, made
    // again, stops it, which the engine's own state confirms.
    devices->TestingPlayoutDevice(1);
    EXPECT_TRUE(devices->PlayoutIsTesting());
    EXPECT_TRUE(manager_->GetRtcEngine()->PlaybackTestRunning());
    devices->TestingPlayoutDevice(1);
    EXPECT_FALSE(devices->PlayoutIsTesting());
    EXPECT_FALSE(manager_->GetRtcEngine()->PlaybackTestRunning());

    EventSink levels;
    // Set as the general message handler to show that the levels go to the window passed to the
    // test and not here as well.
    EventSink handler;
    manager_->SetMessageHandler(&handler);
    devices->TestingAudioInDevice(&levels);
    ASSERT_TRUE(devices->MicIsTesting());
    // The test microphone's tone at half scale.
    ASSERT_TRUE(WaitUntil([&] {
        // Compared with a threshold, since the exact level varies; a microphone giving silence
        // would never pass it and the wait would run out.
        for (const EventSink::Seen& one : levels.seen)
            if (one.message == RtcBridgeEvent::kAudioVolume && one.value > 64)
                return true;
        return false;
    }));
    EXPECT_TRUE(levels.AllOnUiThread());
    EXPECT_EQ(handler.Count(RtcBridgeEvent::kAudioVolume), 0);
    // The second call for the same window stops the test, so nothing more is sent to a sink that
    // ends with this function.
    devices->TestingAudioInDevice(&levels);
    EXPECT_FALSE(devices->MicIsTesting());

    // Shown: a preview nobody can see does not hold the camera.
    QWidget view;
    view.resize(160, 120);
    view.show();
    // Works as a toggle like the other two tests: the preview runs after the first call and has
    // stopped after the second.
    devices->TestingCameraDevice(&view);
    EXPECT_TRUE(devices->CameraIsTesting());
    EXPECT_TRUE(manager_->GetRtcEngine()->PreviewRunning());
    devices->TestingCameraDevice(&view);
    EXPECT_FALSE(devices->CameraIsTesting());
    EXPECT_FALSE(manager_->GetRtcEngine()->PreviewRunning());
}

TEST_F(RtcBridgeDeviceTest, NetworkReportsGoToTheCurrentMessageHandler)
{
    EventSink first;
    EventSink second;
    manager_->SetMessageHandler(&first);
    EXPECT_EQ(manager_->GetMessageHandler(), &first);
    ASSERT_EQ(manager_->GetRtcEngine()->EnableLastmileTest(), 0);
    ASSERT_TRUE(WaitUntil([&] { return first.Count(RtcBridgeEvent::kNetworkQuality) >= 2; }));
    // The broker is up: no report says the network is down.
    for (const EventSink::Seen& one : first.seen) {
        // The codes allowed here shut out 0, which has the same text as an unknown code, and 6,
        // whose text says the network is disconnected.
        EXPECT_GE(one.value, 1);
        EXPECT_LE(one.value, 5);
    }
    EXPECT_TRUE(first.AllOnUiThread());

    manager_->SetMessageHandler(&second);
    // Read after the switch, so a report that still reaches the first sink while the second
    // collects its two makes the last check fail.
    const int before = first.Count(RtcBridgeEvent::kNetworkQuality);
    ASSERT_TRUE(WaitUntil([&] { return second.Count(RtcBridgeEvent::kNetworkQuality) >= 2; }));
    EXPECT_EQ(first.Count(RtcBridgeEvent::kNetworkQuality), before);
    // Stopped while both sinks still exist, as the second is the current handler and ends with
    // this function.
    manager_->GetRtcEngine()->DisableLastmileTest();
}

TEST(RtcBridgeQuality, EveryCodeHasItsText)
{
    EXPECT_EQ(AgoraManager::NetworkQualityToString(1), QStringLiteral("网络质量极好"));
    EXPECT_EQ(AgoraManager::NetworkQualityToString(6), QStringLiteral("网络已断开"));
    // 42 is no known code. Sharing its text with 0 shows that unknown codes get a common fallback.
    EXPECT_EQ(AgoraManager::NetworkQualityToString(0), AgoraManager::NetworkQualityToString(42));
}

}  // namespace
}  // namespace velqo::test
