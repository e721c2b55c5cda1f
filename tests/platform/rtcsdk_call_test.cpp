// Calls between stand-in engines through a private broker: presence, mute
// states, levels, the channel key, and a member that dies.
#include "platform/rtcsdk/call_topics.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/sigsdk/signal_instance.h"
#include "tests/platform/rtc_call_fixture.h"
#include "tests/support/link_cutter.h"
#include "tests/support/raw_mqtt_client.h"
#include "tests/support/signal_recorder.h"
#include "tests/support/tls_certificates.h"
#include "tests/support/wait_until.h"
#include "tools/brokeraccess/broker_admin.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

using namespace rtcsdk;

class RtcCallTest : public RtcCallFixture {};

TEST_F(RtcCallTest, MembersSeeEachOtherJoinAndLeaveWithTheirUids)
{
    auto a = Joined(1001);
    const RtcEvent joined = a->events.Events("joined")[0];
    EXPECT_EQ(joined.text, kChannel);
    EXPECT_EQ(joined.uid, 1001u);
    EXPECT_EQ(a->engine->LocalUid(), 1001u);

    auto b = Joined(1002);
    EXPECT_TRUE(Has(a->events, "user-joined", 1002));
    // A member who joins later hears of those already there.
    EXPECT_TRUE(Has(b->events, "user-joined", 1001));

    ASSERT_EQ(b->engine->LeaveChannel(), kRtcOk);
    EXPECT_TRUE(b->events.WaitFor("left"));
    EXPECT_TRUE(Has(a->events, "user-offline", 1002, kUserOfflineQuit));
    EXPECT_EQ(a->events.Count("user-joined"), 1u);

    // Left for good: joining again is a new arrival for the others.
    ASSERT_EQ(b->engine->JoinChannel("ck-1002", kChannel, nullptr, 1002), kRtcOk);
    ASSERT_TRUE(b->events.WaitForCount("joined", 2));
    EXPECT_TRUE(a->events.WaitForCount("user-joined", 2));
    EXPECT_EQ(b->engine->JoinChannel("ck-1002", kChannel, nullptr, 1002), kRtcRefused);
}

// The classroom asks to join again while its member is not yet in the call:
// a join under way goes on, and nobody sees the member come and go twice.
TEST_F(RtcCallTest, RepeatedJoinsOfAChannelBeingJoinedMakeOneJoin)
{
    auto a = Joined(1001);
    auto b = Make();
    ASSERT_EQ(b->engine->JoinChannel("ck-1002", kChannel, nullptr, 1002), kRtcOk);
    for (int again = 0; again < 3; ++again)
        EXPECT_EQ(b->engine->JoinChannel("ck-1002", kChannel, nullptr, 1002), kRtcRefused);
    ASSERT_TRUE(b->events.WaitFor("joined")) << broker_->Log();
    ASSERT_TRUE(Has(a->events, "user-joined", 1002));
    // Asked again once in the call: still the one call.
    EXPECT_EQ(b->engine->JoinChannel("ck-1002", kChannel, nullptr, 1002), kRtcRefused);

    // The leave comes after anything a second join would have sent.
    ASSERT_EQ(b->engine->LeaveChannel(), kRtcOk);
    ASSERT_TRUE(b->events.WaitFor("left"));
    ASSERT_TRUE(Has(a->events, "user-offline", 1002, kUserOfflineQuit));
    EXPECT_EQ(b->events.Count("joined"), 1u);
    EXPECT_EQ(b->events.Count("rejoined"), 0u);
    EXPECT_EQ(a->events.Count("user-joined"), 1u);
    EXPECT_EQ(a->events.Count("user-offline"), 1u);
}

TEST_F(RtcCallTest, MuteAndVideoSwitchesReachTheOthers)
{
    auto a = Joined(1001);
    auto b = Joined(1002);
    ASSERT_TRUE(Has(a->events, "user-joined", 1002));
    b->parameters->SetParameters(R"({"rtc.audio.mute_me":true,"che.audio.mute_me":true})");
    EXPECT_TRUE(Has(a->events, "mute-audio", 1002, 1));
    b->parameters->SetParameters(R"({"rtc.video.mute_me":true,"che.video.local.send":false})");
    EXPECT_TRUE(Has(a->events, "mute-video", 1002, 1));
    b->engine->EnableVideo();
    b->parameters->SetParameters(R"({"rtc.audio.mute_me":false,"che.audio.mute_me":false})");
    EXPECT_TRUE(Has(a->events, "mute-audio", 1002, 0));
    b->engine->DisableVideo();
    EXPECT_TRUE(Has(a->events, "enable-video", 1002, 0));

    // One who joins now learns the states with the arrival.
    auto c = Joined(1003);
    ASSERT_TRUE(Has(c->events, "user-joined", 1002));
    EXPECT_TRUE(Has(c->events, "mute-video", 1002, 1));
    EXPECT_TRUE(Has(c->events, "enable-video", 1002, 0));
    EXPECT_EQ(c->events.Count("mute-audio"), 0u);

    // A listener sends nothing: the others see it muted.
    c->engine->SetClientRole(2);
    EXPECT_TRUE(Has(a->events, "mute-audio", 1003, 1));
    EXPECT_TRUE(Has(a->events, "mute-video", 1003, 1));
    EXPECT_EQ(c->engine->SetClientRole(3), kRtcInvalidArgument);
}

TEST_F(RtcCallTest, SpeakersAreIndicatedLoudestFirstAfterTheLocalMicrophone)
{
    auto a = Joined(1001);
    auto b = Joined(1002);
    a->parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    b->parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    // b's level arrives at a as a second speaker.
    ASSERT_TRUE(a->events.WaitFor([](const RtcEvent& e) {
        return e.kind == "volume" && e.a == 2 && e.text.rfind("0:", 0) == 0 &&
               e.text.find(",1002:") != std::string::npos;
    })) << a->events.Events("volume").back().text;
    // A muted member no longer speaks.
    b->parameters->SetParameters(R"({"rtc.audio.mute_me":true,"che.audio.mute_me":true})");
    ASSERT_TRUE(Has(a->events, "mute-audio", 1002, 1));
    a->events.Clear();
    QTest::qWait(400);  // the others' levels age out after three intervals
    ASSERT_TRUE(a->events.WaitFor("volume"));
    EXPECT_EQ(a->events.Events("volume").back().text.find("1002:"), std::string::npos);
}

// What the engine delivered of the levels and of its own quality reports,
// in the turns of its loop: what came within 15 ms of the one
// before came in the same turn (the loop's next turn is tens of
// milliseconds away here).
class TurnRecorder : public RtcEventRecorder {
public:
    void OnAudioVolumeIndication(const AudioVolumeInfo* speakers, unsigned count, int total) override
    {
        Note("volume");
        RtcEventRecorder::OnAudioVolumeIndication(speakers, count, total);
    }
    void OnNetworkQuality(unsigned uid, int tx, int rx) override
    {
        if (uid == 0)
            Note("network");
        RtcEventRecorder::OnNetworkQuality(uid, tx, rx);
    }
    // The turns but the last, which may still go on.
    std::vector<std::set<std::string>> Turns()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return {turns_.begin(), turns_.end() - (turns_.empty() ? 0 : 1)};
    }

private:
    static constexpr std::chrono::milliseconds kSameTurn{15};

    void Note(const std::string& kind)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        if (turns_.empty() || now - last_ > kSameTurn)
            turns_.emplace_back();
        last_ = now;
        turns_.back().insert(kind);
    }

    std::mutex mutex_;
    std::chrono::steady_clock::time_point last_;
    std::vector<std::set<std::string>> turns_;
};

// Levels asked for as often as the quality is reported come with the
// reports, in the same turn of the engine's loop (the client's window then
// wakes once for both), even when asked for out of step with them; at
// another interval they keep their own.
TEST_F(RtcCallTest, LevelsAsOftenAsTheQualityComeInTheReportsTurn)
{
    TurnRecorder events;
    EnginePtr engine = MakeEngine(&events, broker_->Port());
    auto* parameters = Query<RtcParameters>(*engine, kParameterEngineId);
    ASSERT_EQ(engine->JoinChannel("ck-1001", kChannel, nullptr, 1001), kRtcOk);
    ASSERT_TRUE(events.WaitFor("joined")) << broker_->Log();
    QTest::qWait(37);
    parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    ASSERT_TRUE(events.WaitForCount("volume", 7));
    int levels = 0;
    int apart = 0;
    for (const std::set<std::string>& turn : events.Turns()) {
        levels += static_cast<int>(turn.count("volume"));
        apart += turn.count("volume") && !turn.count("network") ? 1 : 0;
    }
    EXPECT_GE(levels, 6);
    EXPECT_EQ(apart, 0);

    parameters->SetObject("che.audio.volume_indication", R"({"interval":250,"smooth":3})");
    events.Clear();
    ASSERT_TRUE(events.WaitForCount("volume", 3));
    EXPECT_LT(events.Count("volume"), events.Count("network"));
    parameters->Release();
}

// Starts member's recording into folder's file name.
int StartRecording(RtcParameters& parameters, const QTemporaryDir& folder, const char* name)
{
    const std::string start =
        "{\"filePath\":\"" + folder.filePath(QString::fromLatin1(name)).toStdString() + "\",\"quality\":2}";
    return parameters.SetObject("che.audio.start_recording", start.c_str());
}

// The recording takes the sound of the call's own capture (no second
// opening of the microphone, no thread more). Muted for the call, the
// member is heard by nobody and the recording still holds what it says,
// as before; another microphone chosen meanwhile goes on into the file.
TEST_F(RtcCallTest, ARecordingTakesTheCallsCaptureThroughMuteAndAnotherMicrophone)
{
    DeviceCatalog::Instance().SetTestDevices(DeviceKind::kMicrophone,
                                             {{"test-microphone", "Test microphone"}, {"mic-2", "Second"}});
    auto a = Joined(1001);
    auto* audio = Query<AudioDeviceManager>(*a->engine, kAudioDeviceManagerId);
    a->parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    const auto speaks = [](const RtcEvent& e) { return e.kind == "volume" && e.text.rfind("0:", 0) == 0; };
    ASSERT_TRUE(a->events.WaitFor(speaks));
    const int threads = Threads();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_EQ(StartRecording(*a->parameters, folder, "lesson.wav"), kRtcOk);
    const auto began = std::chrono::steady_clock::now();
    QTest::qWait(300);
    EXPECT_LE(Threads(), threads) << "the recording runs on the capture's thread";

    a->parameters->SetParameters(R"({"rtc.audio.mute_me":true,"che.audio.mute_me":true})");
    // A level the engine's loop took just before the mute may come after
    // it: from the first silent one on, none speaks.
    a->events.Clear();
    ASSERT_TRUE(a->events.WaitFor([&](const RtcEvent& e) { return e.kind == "volume" && !speaks(e); }));
    a->events.Clear();
    ASSERT_TRUE(a->events.WaitForCount("volume", 3));
    for (const RtcEvent& volume : a->events.Events("volume"))
        EXPECT_FALSE(speaks(volume)) << volume.text;
    ASSERT_EQ(audio->SetRecordingDevice("mic-2"), kRtcOk);
    QTest::qWait(300);
    a->parameters->SetParameters(R"({"rtc.audio.mute_me":false,"che.audio.mute_me":false})");
    ASSERT_TRUE(a->events.WaitFor(speaks));
    ASSERT_EQ(a->parameters->SetBool("che.audio.stop_recording", true), kRtcOk);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const DecodedSound sound = Decode(folder.filePath(QStringLiteral("lesson.wav")));
    // Changing the microphone costs the moment of its start, no more.
    EXPECT_NEAR(sound.seconds, took, 0.3);
    EXPECT_NEAR(sound.peak, 0.5, 0.1);
    EXPECT_LT(sound.silent_seconds, 0.02) << "the mute left the recording alone";
    // Still speaking once the recording is over.
    a->events.Clear();
    EXPECT_TRUE(a->events.WaitFor(speaks));
    audio->Release();
}

// A lesson's end: the call may end before the recording does, or the
// recording stop at once after it began; either way the file is whole and
// holds the sound up to its stop.
TEST_F(RtcCallTest, ARecordingEndsWholeAfterTheCallOrAtOnce)
{
    auto a = Joined(1001);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_EQ(StartRecording(*a->parameters, folder, "outlives.aac"), kRtcOk);
    const auto began = std::chrono::steady_clock::now();
    QTest::qWait(300);
    ASSERT_EQ(a->engine->LeaveChannel(), kRtcOk);
    ASSERT_TRUE(a->events.WaitFor("left"));
    QTest::qWait(300);
    EXPECT_TRUE(a->engine->RecordingRunning());
    ASSERT_EQ(a->parameters->SetBool("che.audio.stop_recording", true), kRtcOk);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const DecodedSound outlived = Decode(folder.filePath(QStringLiteral("outlives.aac")));
    EXPECT_NEAR(outlived.seconds, took, 0.3);
    EXPECT_NEAR(outlived.peak, 0.5, 0.1);

    auto b = Joined(1002);
    for (const char* name : {"at-once.aac", "at-once.wav", "at-once.mp3"}) {
        ASSERT_EQ(StartRecording(*b->parameters, folder, name), kRtcOk);
        ASSERT_EQ(b->parameters->SetBool("che.audio.stop_recording", true), kRtcOk);
        const DecodedSound sound = Decode(folder.filePath(QString::fromLatin1(name)));
        EXPECT_GT(sound.seconds, 0.0) << name;
        EXPECT_GT(sound.peak, 0.3) << name;
    }
    // The call goes on unharmed.
    b->parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    EXPECT_TRUE(b->events.WaitFor([](const RtcEvent& e) { return e.kind == "volume" && e.b > 0; }));
}

TEST_F(RtcCallTest, NetworkQualityComesWhileInTheCallAndLastMileOnRequest)
{
    auto a = Joined(1001);
    ASSERT_TRUE(a->events.WaitFor(
        [](const RtcEvent& e) { return e.kind == "network" && e.a >= kQualityExcellent; }, 8000));
    const RtcEvent quality = a->events.Events("network").back();
    EXPECT_EQ(quality.uid, 0u);
    EXPECT_LE(quality.a, kQualityVeryBad);

    ASSERT_EQ(a->engine->EnableLastmileTest(), kRtcOk);
    ASSERT_TRUE(a->events.WaitFor("lastmile"));
    EXPECT_EQ(a->events.Events("lastmile")[0].a, kQualityExcellent);
    a->engine->DisableLastmileTest();

    // Nothing listens there: down.
    RtcEventRecorder events;
    EnginePtr lonely = MakeEngine(&events, 1);
    lonely->EnableLastmileTest();
    ASSERT_TRUE(events.WaitFor("lastmile"));
    EXPECT_EQ(events.Events("lastmile")[0].a, kQualityDown);
}

// A broker that stops answering while its connection stays open (a link
// gone silent) is graded by the answer it owes from the first report on,
// not by its last answer until the connection is given up a keep-alive
// later; answering again, it is graded well again.
TEST_F(RtcCallTest, ASilentBrokerIsGradedByTheAnswerItOwes)
{
    adjust_ = [](RtcEngineContext& context) { context.quality_interval = std::chrono::milliseconds(200); };
    auto a = Joined(1001);
    const auto good = [](const RtcEvent& e) {
        return e.kind == "network" && e.b >= kQualityExcellent && e.b <= kQualityPoor;
    };
    ASSERT_TRUE(a->events.WaitFor(good, 8000));
    broker_->Pause();
    a->events.Clear();
    const bool graded_down = a->events.WaitFor(
        [](const RtcEvent& e) {
            return e.kind == "network" && e.a >= kQualityVeryBad && e.b >= kQualityVeryBad;
        },
        5000);
    const size_t given_up = a->events.Count("connection-interrupted");
    broker_->Resume();
    EXPECT_TRUE(graded_down) << "reported: " << a->events.Count("network");
    EXPECT_EQ(given_up, 0u) << "graded down only once the connection was given up";
    a->events.Clear();
    EXPECT_TRUE(a->events.WaitFor(good, 8000));
}

TEST_F(RtcCallTest, AWrongKeyOrAnotherChannelIsRefusedByTheBroker)
{
    auto a = Make();
    ASSERT_EQ(a->engine->JoinChannel("ck-wrong", kChannel, nullptr, 1001), kRtcOk);
    ASSERT_TRUE(a->events.WaitFor("error"));
    EXPECT_EQ(a->events.Events("error")[0].a, 135);
    EXPECT_EQ(a->events.Count("joined"), 0u);
    // The failed call is over: a new join may follow.
    ASSERT_EQ(a->engine->JoinChannel("ck-1001", kChannel, nullptr, 1001), kRtcOk);
    EXPECT_TRUE(a->events.WaitFor("joined"));

    auto b = Make();
    ASSERT_EQ(b->engine->JoinChannel("ck-1002", "another", nullptr, 1002), kRtcOk);
    ASSERT_TRUE(b->events.WaitFor("error"));
    EXPECT_EQ(b->events.Events("error")[0].a, 135);
    EXPECT_EQ(b->engine->JoinChannel("ck", "", nullptr, 1), kRtcInvalidArgument);
}

TEST_F(RtcCallTest, AMemberWhoseProgramDiesIsReportedDropped)
{
    auto a = Joined(1001);
    QProcess member;
    member.start(QStringLiteral(RTC_MEMBER_PROGRAM),
                 {QString::number(broker_->Port()), QString::fromUtf8(kChannel), QStringLiteral("1002"),
                  QStringLiteral("ck-1002")});
    ASSERT_TRUE(member.waitForReadyRead(10000)) << member.readAllStandardError().toStdString();
    EXPECT_TRUE(member.readLine().startsWith("joined 1002"));
    ASSERT_TRUE(Has(a->events, "user-joined", 1002));
    member.kill();  // SIGKILL to its pid: no leave
    member.waitForFinished(5000);
    EXPECT_TRUE(Has(a->events, "user-offline", 1002, kUserOfflineDropped));
    // What it left behind does not count as a member for the next one.
    auto c = Joined(1003);
    ASSERT_TRUE(Has(c->events, "user-joined", 1001));
    QTest::qWait(200);
    EXPECT_EQ(c->events.Count("user-joined"), 1u);
}

// One member's link to the broker alone goes half-open: the broker gives it
// up and tells the others it dropped, but its sound still comes to them
// straight, so it stays in their call, and once its link is back it is
// simply there. Cut off again and silent too, it leaves.
TEST_F(RtcCallTest, AMemberTheBrokerLostStaysInTheCallWhileItsSoundComesAndLeavesOnceSilent)
{
    LinkCutter cutter(broker_->Port());
    ASSERT_GT(cutter.Port(), 0);
    auto a = Joined(1001);
    adjust_ = [&](RtcEngineContext& context) { context.broker_port = cutter.Port(); };
    auto b = Joined(1002);
    adjust_ = nullptr;
    ASSERT_TRUE(Has(a->events, "user-joined", 1002));
    a->parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    auto hears_b = [](const RtcEvent& e) {
        return e.kind == "volume" && e.text.find("1002:") != std::string::npos;
    };
    ASSERT_TRUE(a->events.WaitFor(hears_b));
    RawMqttClient watcher(broker_->Port(), call_topics::CallUser(kChannel, 1003), "ck-1003");
    ASSERT_EQ(watcher.Connect(), 0);
    watcher.Subscribe(call_topics::MemberFilter(kChannel));
    auto dropped = [&] {
        size_t count = 0;
        for (const auto& [topic, payload] : watcher.Messages())
            count += topic == call_topics::Member(kChannel, 1002) && payload == call_topics::kDropped;
        return count;
    };

    // The broker gives the link up after one and a half keep-alives.
    cutter.SetMode(LinkCutter::Mode::kCut);
    ASSERT_TRUE(WaitUntil([&] { return dropped() == 1; }, 25000)) << broker_->Log();
    a->events.Clear();
    QTest::qWait(2000);
    EXPECT_EQ(a->events.Count("user-offline"), 0u);
    EXPECT_TRUE(a->events.WaitFor(hears_b));
    cutter.SetMode(LinkCutter::Mode::kPass);
    ASSERT_TRUE(b->events.WaitFor("rejoined", 30000));
    QTest::qWait(1000);
    EXPECT_EQ(a->events.Count("user-offline"), 0u);
    EXPECT_EQ(a->events.Count("user-joined"), 0u);

    cutter.SetMode(LinkCutter::Mode::kCut);
    ASSERT_EQ(b->engine->LeaveChannel(), kRtcOk);
    EXPECT_TRUE(a->events.WaitFor(
        [](const RtcEvent& e) {
            return e.kind == "user-offline" && e.uid == 1002 && e.a == kUserOfflineDropped;
        },
        25000));
}

TEST_F(RtcCallTest, ABriefOutageOnlyInterruptsTheCallWhichRejoinsByItself)
{
    auto a = Joined(1001);
    auto b = Joined(1002);
    ASSERT_TRUE(Has(a->events, "user-joined", 1002));
    broker_->Stop();
    ASSERT_TRUE(a->events.WaitFor("connection-interrupted"));
    ASSERT_TRUE(broker_->Start()) << broker_->Error();
    ASSERT_TRUE(a->events.WaitFor("rejoined", 15000));
    ASSERT_TRUE(b->events.WaitFor("rejoined", 15000));
    EXPECT_EQ(a->events.Count("connection-lost"), 0u);
    EXPECT_EQ(a->events.Count("error"), 0u);
}

TEST_F(RtcCallTest, ACallTheBrokerEndsComesBackLikeAfterANetworkLoss)
{
    auto a = Joined(1001);
    SetEnabled(1001, false);
    ASSERT_TRUE(a->events.WaitFor("connection-interrupted"));
    // Refused while turned away: not a failed call, just not back yet.
    EXPECT_FALSE(a->events.WaitFor("rejoined", 1500));
    SetEnabled(1001, true);
    ASSERT_TRUE(a->events.WaitFor("rejoined", 15000));
    EXPECT_EQ(a->events.Count("error"), 0u);
}

// A member that left and joined again while this side was cut off (asleep)
// is present before and after: it is still reported as gone and come again,
// since its media must start afresh with its new join.
TEST_F(RtcCallTest, AMemberThatJoinedAgainUnseenIsReportedGoneAndBack)
{
    auto a = Joined(1001);
    auto b = Joined(1002);
    ASSERT_TRUE(Has(a->events, "user-joined", 1002));
    SetEnabled(1001, false);
    ASSERT_TRUE(a->events.WaitFor("connection-interrupted"));
    b.reset();  // leaves
    auto again = Joined(1002);
    SetEnabled(1001, true);
    ASSERT_TRUE(a->events.WaitFor("rejoined", 15000));
    EXPECT_TRUE(Has(a->events, "user-offline", 1002, kUserOfflineDropped));
    EXPECT_TRUE(WaitUntil([&] { return a->events.Count("user-joined") == 2; }));
    // The member that joined again sees the other come back once.
    QTest::qWait(200);
    EXPECT_EQ(again->events.Count("user-joined"), 1u);
    EXPECT_EQ(again->events.Count("user-offline"), 0u);
}

// A member's earlier connection may end after its new one said it is in
// the call (one that died unseen is found only at its keep-alive, a leave
// queued on a narrow way comes late): the emptied presence it leaves on the
// broker must not hide the member from those who join after.
TEST_F(RtcCallTest, AMemberInTheCallWhosePresenceALateLeaveEmptiedIsSeenByWhoJoinsAfter)
{
    auto a = Joined(1001);
    auto b = Joined(1002);
    ASSERT_TRUE(Has(a->events, "user-joined", 1002));
    RawMqttClient earlier(broker_->Port(), call_topics::CallUser(kChannel, 1002), "ck-1002");
    ASSERT_EQ(earlier.Connect(), 0);
    ASSERT_EQ(earlier.Publish(call_topics::Member(kChannel, 1002), "", true), 0);
    auto c = Joined(1003);
    EXPECT_TRUE(Has(c->events, "user-joined", 1001));
    EXPECT_TRUE(Has(c->events, "user-joined", 1002)) << broker_->Log();
    // Those in the call saw it leave a moment, and it is back.
    EXPECT_TRUE(
        WaitUntil([&] { return a->events.Count("user-joined") == a->events.Count("user-offline") + 2; }));
}

TEST_F(RtcCallTest, ABrokerThatGoesAwayLosesTheCallAndOneThatComesBackRejoinsIt)
{
    lost_after_ = std::chrono::milliseconds(300);
    auto a = Joined(1001);
    auto b = Joined(1002);
    ASSERT_TRUE(Has(a->events, "user-joined", 1002));
    broker_->Stop();
    ASSERT_TRUE(a->events.WaitFor("connection-interrupted"));
    ASSERT_TRUE(a->events.WaitFor("connection-lost"));
    EXPECT_TRUE(
        a->events.WaitFor([](const RtcEvent& e) { return e.kind == "network" && e.a == kQualityDown; }));
    ASSERT_TRUE(broker_->Start()) << broker_->Error();
    ASSERT_TRUE(a->events.WaitFor("rejoined", 15000));
    EXPECT_EQ(a->events.Events("rejoined")[0].uid, 1001u);
    ASSERT_TRUE(b->events.WaitFor("rejoined", 15000));
    // Together again. The broker keeps no presence over a restart, so a may
    // gather before b is back and see it leave and come again in between.
    EXPECT_TRUE(
        WaitUntil([&] { return a->events.Count("user-joined") == a->events.Count("user-offline") + 1; }));
    const size_t offline = a->events.Count("user-offline");
    b->engine->LeaveChannel();
    EXPECT_TRUE(a->events.WaitForCount("user-offline", offline + 1));
    EXPECT_EQ(a->events.Events("user-offline").back().a, kUserOfflineQuit);
}

TEST_F(RtcCallTest, TheSignallingConnectionOfTheSameAccountStaysUp)
{
    const std::string lesson = "lesson-1001";
    ASSERT_TRUE(broker_->Provision(lesson, {{"1001", "sk-1001"}})) << broker_->Error();
    sigsdk::SignalOptions options;
    options.port = broker_->Port();
    // Before the instance: it goes after it, so no late event finds it gone.
    SignalRecorder signal_events;
    sigsdk::SignalInstance signalling("app", options);
    signalling.SetCallback(&signal_events);
    signalling.Login("app", 3, "1001", 4, "sk-1001", 7, 1001, "", 0, std::chrono::seconds(5), 3);
    ASSERT_TRUE(signal_events.WaitFor("login"));
    signalling.ChannelJoin(lesson.data(), lesson.size());
    ASSERT_TRUE(signal_events.WaitFor("joined"));

    auto call = Joined(1001);
    ASSERT_EQ(call->engine->LeaveChannel(), kRtcOk);
    ASSERT_TRUE(call->events.WaitFor("left"));
    call.reset();

    // Still the same connection: nothing was lost, and it still sends.
    signalling.MessageChannelSend(lesson.data(), lesson.size(), "hi", 2, "ChannelMsg", 10);
    ASSERT_TRUE(signal_events.WaitFor("channel"));
    EXPECT_EQ(signal_events.Count("reconnecting"), 0u);
    EXPECT_EQ(signal_events.Count("logout"), 0u);
    EXPECT_EQ(signal_events.Count("left"), 0u);
}

TEST(CallTopics, ChannelsAreEscapedAndOnlyCanonicalUidsParse)
{
    EXPECT_EQ(call_topics::Member("a/b", 7), "mirolan/call/a%2Fb/member/7");
    EXPECT_EQ(call_topics::CallUser("a/b", 7), "call/a%2Fb/7");
    const call_topics::ParsedTopic level = call_topics::Parse("mirolan/call/a%2Fb/level/42");
    EXPECT_EQ(level.kind, call_topics::ParsedTopic::kLevel);
    EXPECT_EQ(level.channel, "a/b");
    EXPECT_EQ(level.uid, 42u);
    EXPECT_EQ(call_topics::Pair("a/b", 7, 9), "mirolan/call/a%2Fb/pair/7/9");
    const call_topics::ParsedTopic pair = call_topics::Parse(call_topics::Pair("a/b", 7, 9));
    EXPECT_EQ(pair.kind, call_topics::ParsedTopic::kPair);
    EXPECT_EQ(pair.channel, "a/b");
    EXPECT_EQ(pair.to_uid, 7u);
    EXPECT_EQ(pair.uid, 9u);
    for (const char* bad :
         {"mirolan/call/a/member/042", "mirolan/call/a/member/0", "mirolan/call/a/member/x",
          "mirolan/call/a/member/1/2", "mirolan/chan/a/member/1", "mirolan/call/a%2/member/1",
          "mirolan/call/a/pair/7", "mirolan/call/a/pair/7/9/1", "mirolan/call/a/pair/07/9",
          "mirolan/call/a/pair/x/9", "mirolan/call/a/level/7/9"})
        EXPECT_EQ(call_topics::Parse(bad).kind, call_topics::ParsedTopic::kUnknown) << bad;
}

// The call's broker connection over TLS: joined with the broker's CA; with
// another CA the join fails at once, with its own error, never over plain
// text.
TEST(RtcCallTls, TheCallJoinsOnlyABrokerItsCaVouchesFor)
{
    UseTestDevicesOnly();
    TlsCertificates certificates;
    TlsCertificates other;
    ASSERT_TRUE(certificates.Make({"DNS:localhost"})) << certificates.Error();
    ASSERT_TRUE(other.Make({"DNS:localhost"})) << other.Error();
    MosquittoBroker broker;
    broker.UseTls(certificates.CertFile(), certificates.KeyFile());
    ASSERT_TRUE(broker.Start()) << broker.Error();
    ASSERT_TRUE(broker.ProvisionCall("tls-call", {{1001, "ck-1001"}})) << broker.Error();
    for (const std::string& ca_file : {certificates.CaFile(), other.CaFile()}) {
        const bool trusted = ca_file == certificates.CaFile();
        RtcEventRecorder events;
        EnginePtr engine = MakeEngine(&events, broker.TlsPort(), [&](RtcEngineContext& context) {
            context.broker_host = "localhost";
            context.broker_tls_ca_file = ca_file;
            context.media_host = "127.0.0.1";
        });
        ASSERT_EQ(engine->JoinChannel("ck-1001", "tls-call", nullptr, 1001), kRtcOk);
        if (trusted) {
            EXPECT_TRUE(events.WaitFor("joined")) << broker.Log();
        } else {
            ASSERT_TRUE(events.WaitFor(
                [](const RtcEvent& e) { return e.kind == "error" && e.a == kRtcErrorBrokerTls; }));
            EXPECT_EQ(events.Count("joined"), 0u);
        }
    }
}

}  // namespace
}  // namespace velqo::test
