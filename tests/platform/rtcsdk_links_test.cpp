// Calls whose media goes over links (webrtcbin: ICE, DTLS-SRTP) between
// stand-in engines through a private broker: the teacher's colour bars reach
// the student's window and the student's tone reaches the teacher, directly
// on loopback and through a coturn relay when only relayed paths may be
// used.
#include "platform/rtcsdk/feedback_pace.h"
#include "platform/rtcsdk/link_heal.h"
#include "platform/rtcsdk/peer_links.h"
#include "platform/rtcsdk/processor_wait.h"
#include "platform/rtcsdk/watch_pace.h"
#include "platform/rtcsdk/way_queue.h"
#include "platform/rtcsdk/relay_credentials.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/video_rtp.h"
#include "platform/rtcsdk/video_view.h"
#include "tests/platform/rtc_call_fixture.h"
#include "tests/support/ice_host_address.h"
#include "tests/support/turn_relay.h"
#include "tests/support/wait_until.h"
#include "tools/turnaccess/turn_credentials.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace velqo::test {
namespace {

using namespace rtcsdk;

constexpr unsigned kTeacher = 1001;
constexpr unsigned kStudent = 1002;

void RunFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool StudentSpeaks(RtcEventRecorder& events)
{
    return events.WaitFor(
        [](const RtcEvent& e) {
            return e.kind == "volume" && e.text.find(std::to_string(kStudent) + ":") != std::string::npos &&
                   e.text.find(std::to_string(kStudent) + ":0") == std::string::npos;
        },
        15000);
}

class RtcLinksTest : public RtcCallFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (!HasIceHostAddress())
            GTEST_SKIP() << kNoIceHostAddress;
        RtcCallFixture::SetUp();
        const bool relayed = GetParam();
        std::vector<std::string> turn;
        if (relayed) {
            turnaccess::TurnSettings settings;
            settings.listen_address = "127.0.0.1";
            settings.port = 0;
            settings.secret = "relay-secret";
            settings.allow_loopback_peers = true;
            ASSERT_TRUE(relay_.Start(settings)) << relay_.Error();
            const auto credentials = turnaccess::TurnCredentials::Issue(
                settings.secret, "call", QDateTime::currentSecsSinceEpoch(), std::chrono::minutes(10));
            // The relay's address is configured, its credentials come with the
            // admission (as devserver hands them out).
            // libnice reaches a relay on loopback from the machine's own
            // address over TCP only (the engine takes UDP unless told).
            turn.push_back("turn://127.0.0.1:" + std::to_string(relay_.Port()) + "?transport=tcp");
            const std::string admission = R"({"username":")" + credentials.username + R"(","password":")" +
                                          credentials.password + R"("})";
            prepare_ = [admission](RtcParameters& parameters) {
                ASSERT_EQ(parameters.SetObject("rtc.ice.turn_credentials", admission.c_str()), kRtcOk);
            };
        }
        adjust_ = [turn, relayed](RtcEngineContext& context) {
            context.media_links = true;
            context.turn_servers = turn;
            context.relay_only = relayed;
        };
    }

    // The teacher with its camera on, told what before_join tells it, joined;
    // and the window the student watches it in, shown.
    std::unique_ptr<Member> TeacherWithVideo(const std::function<void(Member&)>& before_join = nullptr)
    {
        window_.resize(320, 180);
        window_.show();
        auto teacher = Make();
        EXPECT_EQ(teacher->engine->EnableVideo(), kRtcOk);
        if (before_join)
            before_join(*teacher);
        EXPECT_EQ(teacher->engine->JoinChannel("ck-1001", kChannel, nullptr, kTeacher), kRtcOk);
        EXPECT_TRUE(teacher->events.WaitFor("joined"));
        return teacher;
    }

    TurnRelay relay_;
    QWidget window_;
};

TEST_P(RtcLinksTest, TheTeachersPictureAndTheStudentsToneCrossTheLink)
{
    QWidget& window = window_;
    auto teacher = TeacherWithVideo([](Member& member) {
        member.parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    });
    ASSERT_FALSE(HasFailure());
    teacher->parameters->SetParameters(R"({"rtc.audio.mute_me":true})");
    auto student = Joined(kStudent);
    VideoCanvas canvas;
    canvas.view = reinterpret_cast<void*>(window.winId());
    canvas.render_mode = kRenderFit;
    canvas.uid = kTeacher;
    ASSERT_EQ(student->engine->SetupRemoteVideo(canvas), kRtcOk);

    ASSERT_TRUE(student->events.WaitFor(
        [](const RtcEvent& e) { return e.kind == "first-remote-frame" && e.uid == kTeacher; }, 20000))
        << relay_.Log();
    auto* view = window.findChild<VideoView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !view->LastFrame().isNull(); }));
    RunFor(300);
    const QImage shown = window.grab().toImage();
    const QColor cyan = shown.pixelColor(shown.width() * 5 / 14, shown.height() / 3);
    EXPECT_LT(cyan.red(), 60) << cyan.name().toStdString();
    EXPECT_GT(cyan.green(), 150) << cyan.name().toStdString();
    EXPECT_GT(cyan.blue(), 150) << cyan.name().toStdString();

    EXPECT_TRUE(StudentSpeaks(teacher->events));
    // Silenced at the student's microphone and sounding again: what comes
    // after the silence is played, in time, and heard as well (levels of
    // three indications ago count as gone: the playback's pace shows).
    teacher->parameters->SetObject("che.audio.volume_indication", R"({"interval":10,"smooth":3})");
    auto* audio = Query<AudioDeviceManager>(*student->engine, kAudioDeviceManagerId);
    audio->SetRecordingDeviceMute(true);
    ASSERT_TRUE(teacher->events.WaitFor([](const RtcEvent& e) {
        return e.kind == "volume" && e.text.find(std::to_string(kStudent) + ":") == std::string::npos;
    }));
    teacher->events.Clear();
    audio->SetRecordingDeviceMute(false);
    EXPECT_TRUE(StudentSpeaks(teacher->events));
    audio->Release();
    // Both grade what they receive from what arrived over the link.
    EXPECT_TRUE(student->events.WaitFor(
        [](const RtcEvent& e) { return e.kind == "network" && e.uid == kTeacher && e.b >= 1 && e.b <= 2; },
        10000));
}

// The teacher (the offerer of their link) cut off from the broker while the
// student leaves and joins again: the teacher, back, holds the link to the
// student's first join, present before and after. It links to the new join,
// and its picture reaches the student again.
TEST_P(RtcLinksTest, AMemberThatJoinedAgainUnseenIsLinkedAgain)
{
    auto teacher = TeacherWithVideo();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<Member> student;
    // The student watches the teacher: true once its picture comes.
    const auto watch = [&]() -> bool {
        VideoCanvas canvas;
        canvas.view = reinterpret_cast<void*>(window_.winId());
        canvas.uid = kTeacher;
        EXPECT_EQ(student->engine->SetupRemoteVideo(canvas), kRtcOk);
        return student->events.WaitFor(
            [](const RtcEvent& e) { return e.kind == "first-remote-frame" && e.uid == kTeacher; }, 20000);
    };
    student = Joined(kStudent);
    ASSERT_TRUE(watch()) << relay_.Log();

    SetEnabled(kTeacher, false);
    ASSERT_TRUE(teacher->events.WaitFor("connection-interrupted"));
    student.reset();  // leaves
    student = Joined(kStudent);
    SetEnabled(kTeacher, true);
    EXPECT_TRUE(watch()) << "no picture after the student's new join\n" << relay_.Log();
}

// The credentials of an admission take the place of the configured
// relay's; time-limited ones name their expiry, and expired ones are
// refused rather than left for the relay to turn down.
TEST(RelayCredentials, NameTheirExpiryAndTakeTheRelaysPlace)
{
    struct Case {
        const char* username;
        int64_t expiry;
    };
    for (const Case& c :
         {Case{"1700000000:1001", 1700000000}, Case{"1700000000:", 1700000000}, Case{"static-user", 0},
          Case{":1001", 0}, Case{"17x0:1001", 0}, Case{"1234567890123456789012:1", 0}, Case{"", 0}}) {
        EXPECT_EQ((RelayCredentials{c.username, "p"}.Expiry()), c.expiry) << c.username;
    }
    const RelayCredentials credentials{"1700000000:1001", "a/b+c="};
    EXPECT_FALSE(credentials.ExpiredAt(1699999999));
    EXPECT_TRUE(credentials.ExpiredAt(1700000000));
    EXPECT_FALSE((RelayCredentials{"static-user", "p"}.ExpiredAt(1900000000)));
    EXPECT_EQ(credentials.Apply({"turn://relay:3478", "turn://old:secret@other:3479"}),
              (std::vector<std::string>{"turn://1700000000%3A1001:a%2Fb%2Bc%3D@relay:3478",
                                        "turn://1700000000%3A1001:a%2Fb%2Bc%3D@other:3479"}));
    EXPECT_EQ(RelayCredentials{}.Apply({"turn://u:p@relay:3478"}),
              (std::vector<std::string>{"turn://u:p@relay:3478"}));
}

TEST_F(RtcCallFixture, TheEngineRefusesExpiredRelayCredentials)
{
    auto member = Make();
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    auto admission = [](int64_t expiry) {
        return R"({"username":")" + std::to_string(expiry) + R"(:1001","password":"p"})";
    };
    EXPECT_EQ(member->parameters->SetObject("rtc.ice.turn_credentials", admission(now + 600).c_str()),
              kRtcOk);
    EXPECT_EQ(member->parameters->SetObject("rtc.ice.turn_credentials", admission(now - 1).c_str()),
              kRtcInvalidArgument);
    EXPECT_EQ(member->parameters->SetObject("rtc.ice.turn_credentials", R"({"username":"u","password":"p"})"),
              kRtcOk)
        << "credentials without an expiry are the relay's to judge";
    EXPECT_EQ(member->parameters->SetObject("rtc.ice.turn_credentials", R"({"username":"u"})"),
              kRtcInvalidArgument);
}

// The word as it goes through the broker and comes back: what it says of
// our video, steep growth included; a word on our sound, or not a word,
// says nothing here; a member's values out of bounds are held to them.
TEST(PeerLinks, AMembersWordOnOurVideoIsReadWithinBounds)
{
    PeerLinks links(
        1001, {}, [](uint32_t, const std::string&) {},
        [](uint32_t, const std::string&, const uint8_t*, size_t, std::chrono::steady_clock::time_point) {});
    PeerLinks::Reception told{0.02, 50000, 0.3};
    told.at_once = told.steep = true;
    const std::optional<PeerLinks::Reception> steep =
        links.Receive(1002, PeerLinks::ReportText("video", told));
    ASSERT_TRUE(steep);
    EXPECT_TRUE(steep->at_once && steep->steep);
    EXPECT_FALSE(steep->sign || steep->sign_taken_back);
    EXPECT_DOUBLE_EQ(steep->queue_delay_s, 0.3);
    EXPECT_DOUBLE_EQ(steep->fraction_lost, 0.02);
    EXPECT_EQ(steep->received_bps, 50000);
    const std::string report = PeerLinks::ReportText("video", {0.0, 0, 0.15});
    const std::optional<PeerLinks::Reception> standing = links.Receive(1002, report);
    ASSERT_TRUE(standing);
    EXPECT_FALSE(standing->at_once || standing->steep);
    EXPECT_EQ(report,
              R"({"kind":"video","lost":0,"queue_delay_s":0.15,"received_bps":0,"type":"receiver-report"})")
        << "the interval's report goes as before";
    PeerLinks::Reception signs;
    signs.at_once = signs.sign = signs.sign_taken_back = true;
    const std::optional<PeerLinks::Reception> sign =
        links.Receive(1002, PeerLinks::ReportText("video", signs));
    ASSERT_TRUE(sign);
    EXPECT_TRUE(sign->at_once && sign->sign && sign->sign_taken_back && !sign->steep && !sign->way_clear);
    PeerLinks::Reception answer{0.0, 0, 0.01};
    answer.at_once = answer.way_clear = true;
    const std::optional<PeerLinks::Reception> clear =
        links.Receive(1002, PeerLinks::ReportText("video", answer));
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear->at_once && clear->way_clear && !clear->sign && !clear->paused);
    told.paused = true;
    const std::optional<PeerLinks::Reception> paused =
        links.Receive(1002, PeerLinks::ReportText("video", told));
    ASSERT_TRUE(paused);
    EXPECT_TRUE(paused->steep && paused->paused && !paused->way_clear);
    EXPECT_FALSE(links.Receive(1002, PeerLinks::ReportText("audio", told)));
    EXPECT_FALSE(links.Receive(1002, R"({"type":"offer","sdp":"receiver-report"})"));
    const std::optional<PeerLinks::Reception> wild = links.Receive(
        1002,
        R"({"type":"receiver-report","kind":"video","lost":7,"received_bps":-5,"queue_delay_s":1e12,"steep":"yes","at_once":1})");
    ASSERT_TRUE(wild);
    EXPECT_DOUBLE_EQ(wild->fraction_lost, 1.0);
    EXPECT_EQ(wild->received_bps, 0);
    EXPECT_DOUBLE_EQ(wild->queue_delay_s, 60.0);
    EXPECT_FALSE(wild->steep || wild->at_once);
}
// The receivers' reports: regular and at RTP's usual share on a clean way,
// a second apart while the call is calm; where packets are lost without a
// queue, more and without the floor (the requests to send one again must
// not wait), calm or not; where the way queues, its loss is the full
// queue's and the reports hold back to a second apart, for a while after
// the queue was last seen, whether in the round trip or in what came in.
TEST(FeedbackPace, LossAsksForMoreReportsAQueueForFewerAndACalmCallForFewerOnACleanWay)
{
    using Pace = FeedbackPace::Pace;
    struct Step {
        const char* what;
        int at_s;
        uint64_t came;
        uint64_t lost;
        double round_trip_s;
        bool queue_seen;  // on what came in, just before
        bool calm;
        Pace pace;
        bool troubled;
    };
    const Pace clean = FeedbackPace::Initial();
    const Pace calm{FeedbackPace::kShare, FeedbackPace::kCalmIntervalNs};
    const Pace lossy{FeedbackPace::kLossyShare, 0};
    const Pace narrow{FeedbackPace::kShare, FeedbackPace::kNarrowIntervalNs};
    // clang-format off
    const Step steps[] = {
        {"the start",                     0,   0,  0, 0.05, false, false, clean,  false},
        {"a clean sample",                1, 100,  0, 0.05, false, false, clean,  false},
        {"calm on a clean way",           2, 110,  0, 0.05, false, true,  calm,   false},
        {"too few to count",              2, 120,  5, 0.05, false, true,  calm,   false},
        {"10 % lost without a queue",     3, 190, 10, 0.05, false, true,  lossy,  true},
        {"the round trip shows a queue",  4, 280, 20, 0.30, false, true,  narrow, true},
        {"loss soon after it",            9, 370, 30, 0.05, false, false, narrow, true},
        {"loss long after it",           20, 460, 40, 0.05, false, false, lossy,  true},
        {"a queue on what came in",      21, 470, 40, 0.05, true,  true,  narrow, true},
        {"clean long after it, calm",    40, 600, 40, 0.05, false, true,  calm,   false},
        {"no longer calm",               41, 610, 40, 0.05, false, false, clean,  false},
    };
    // clang-format on
    FeedbackPace pace;
    Pace current = clean;
    const auto take = [&current](const std::optional<Pace>& changed, const char* what) {
        if (changed) {
            EXPECT_FALSE(*changed == current) << what << ": a change only when it changes";
            current = *changed;
        }
    };
    const FeedbackPace::Clock::time_point start = FeedbackPace::Clock::now();
    for (const Step& step : steps) {
        const FeedbackPace::Clock::time_point now = start + std::chrono::seconds(step.at_s);
        if (step.queue_seen)
            pace.NoteQueue(now);
        take(pace.SetCalm(step.calm), step.what);
        take(pace.Follow(step.came, step.lost, step.round_trip_s, now), step.what);
        EXPECT_EQ(current.share, step.pace.share) << step.what;
        EXPECT_EQ(current.min_interval_ns, step.pace.min_interval_ns) << step.what;
        EXPECT_EQ(pace.Troubled(), step.troubled) << step.what;
    }
}

// The quick watches of a call over links: from its start, while video goes
// either way or the way shows trouble, and for a while after the last of
// either; then calm until the next, or until a member's link begins anew.
TEST(WatchPace, QuickWhileVideoOrTroubleAndAWhileAfterCalmOtherwise)
{
    struct Step {
        const char* what;
        int at_s;
        bool video;
        bool trouble;
        bool restart;  // just before
        bool quick;
    };
    const int after = static_cast<int>(WatchPace::kCalmAfter.count());
    // clang-format off
    const Step steps[] = {
        {"the call's first moment",            0,          false, false, false, true},
        {"its first seconds",                  after - 1,  false, false, false, true},
        {"nothing since the start",            after,      false, false, false, false},
        {"video comes",                        after + 1,  true,  false, false, true},
        {"video goes on",                      3 * after,  true,  false, false, true},
        {"a moment after the video",           4 * after - 1, false, false, false, true},
        {"long after the video",               4 * after,  false, false, false, false},
        {"trouble without video",              5 * after,  false, true,  false, true},
        {"a moment after the trouble",         6 * after - 1, false, false, false, true},
        {"long after the trouble",             6 * after,  false, false, false, false},
        {"a member's link begins",             7 * after,  false, false, true,  true},
        {"its first seconds passed",           8 * after,  false, false, false, false},
    };
    // clang-format on
    WatchPace pace;
    const WatchPace::Clock::time_point start = WatchPace::Clock::now();
    for (const Step& step : steps) {
        if (step.restart)
            pace.Restart();
        EXPECT_EQ(pace.Quick(step.video, step.trouble, start + std::chrono::seconds(step.at_s)), step.quick)
            << step.what;
    }
}

// A queue stands on the way from the moment one is measured until none
// was for a while; a short one, loss or silence (nothing measured) never
// makes one.
TEST(WayQueue, StandsFromAMeasuredQueueUntilNoneWasForAWhile)
{
    struct Step {
        const char* what;
        int at_ms;
        double queue_s;  // measured just then (negative: nothing came)
        bool forget;     // a new call, just before
        bool stands;
    };
    const int memory = static_cast<int>(std::chrono::milliseconds(WayQueue::kMemory).count());
    const double queued = WayQueue::kQueuedS;
    // clang-format off
    const Step steps[] = {
        {"a clean way",                   0,                 0.0,          false, false},
        {"a short queue",                 100,               queued / 2,   false, false},
        {"nothing came",                  200,               -1.0,         false, false},
        {"a queue",                       300,               queued,       false, true},
        {"it drained",                    400,               0.0,          false, true},
        {"nothing came since",            300 + memory - 1,  -1.0,         false, true},
        {"none for a while",              300 + memory,      0.0,          false, false},
        {"a long queue",                  2 * memory,        2 * queued,   false, true},
        {"a new call",                    2 * memory + 1,    0.0,          true,  false},
    };
    // clang-format on
    WayQueue way;
    const WayQueue::Clock::time_point start = WayQueue::Clock::now();
    for (const Step& step : steps) {
        if (step.forget)
            way.Forget();
        const auto now = start + std::chrono::milliseconds(step.at_ms);
        way.Measured(step.queue_s, now);
        EXPECT_EQ(way.Stands(now), step.stands) << step.what;
    }
}

// A watch that ran late says the process waited for the processor; what
// comes for a moment after says nothing of the way. A watch on time, or
// only a little late (the loop's own work), says nothing.
TEST(ProcessorWait, ALateWatchLeavesTheWayUnjudgedForAMoment)
{
    struct Step {
        const char* what;
        int at_ms;
        int late_ms;  // the watch then ran this late (negative: none ran)
        bool forget;  // a new call, just before
        bool waited;
    };
    const int late = static_cast<int>(ProcessorWait::kLate.count());
    const int span = static_cast<int>(ProcessorWait::kSpan.count());
    // clang-format off
    const Step steps[] = {
        {"on time",                      0,              0,         false, false},
        {"a little late",                50,             late - 1,  false, false},
        {"late",                         100,            late,      false, true},
        {"on time just after",           150,            0,         false, true},
        {"the span nearly over",         100 + span - 1, -1,        false, true},
        {"the span over",                100 + span,     0,         false, false},
        {"late again",                   2 * span,       3 * late,  false, true},
        {"a new call",                   2 * span + 1,   -1,        true,  false},
    };
    // clang-format on
    ProcessorWait wait;
    const ProcessorWait::Clock::time_point start = ProcessorWait::Clock::now();
    for (const Step& step : steps) {
        if (step.forget)
            wait.Forget();
        const auto now = start + std::chrono::milliseconds(step.at_ms);
        if (step.late_ms >= 0)
            wait.Watched(now - std::chrono::milliseconds(step.late_ms), now);
        EXPECT_EQ(wait.Waited(now), step.waited) << step.what;
    }
}

// A link that is not up starts again a while after it opened, again soon
// (the one message may have been lost), then less often while it stays
// down; once up, a later drop waits the first wait again. A restart asked
// by the other side counts as a try to wait for.
TEST(LinkHeal, StartsALinkThatStaysDownAgainLessOftenEachTime)
{
    struct Step {
        const char* what;
        int at_s;
        bool connected;
        bool restarted;  // by the other side, just before
        bool due;
    };
    const int first = static_cast<int>(LinkHeal::kFirstWait.count());
    const int longest = static_cast<int>(LinkHeal::kLongestWait.count());
    // clang-format off
    const Step steps[] = {
        {"just opened",                        first - 1, false, false, false},
        {"the first wait over",                first,     false, false, true},
        {"a moment later",                     first + 1, false, false, false},
        {"the first wait again",               2 * first, false, false, true},
        {"then it waits twice as long",        3 * first, false, false, false},
        {"that is over",                       4 * first, false, false, true},
        {"the other side restarted it",        7 * first, false, true,  false},
        {"its wait counts from that restart",  10 * first, false, false, false},
        {"and is over",                        11 * first, false, false, true},
        {"up at last",                         100,       true,  false, false},
        {"down a moment later",                101,       false, false, false},
        {"down for the first wait",            100 + first, false, false, true},
        {"still down much later",              1000,      false, false, true},
        {"twice the first wait after",         1000 + 2 * first, false, false, true},
        {"four times",                         1000 + 6 * first, false, false, true},
        {"eight times, the longest",           1000 + 14 * first, false, false, true},
        {"the longest wait not over",          1000 + 14 * first + longest - 1, false, false, false},
        {"never longer than the longest",      1000 + 14 * first + longest, false, false, true},
    };
    // clang-format on
    const LinkHeal::Clock::time_point start = LinkHeal::Clock::now();
    LinkHeal heal(start);
    for (const Step& step : steps) {
        const auto at = start + std::chrono::seconds(step.at_s);
        if (step.restarted)
            heal.Restarted(at);
        EXPECT_EQ(heal.Due(step.connected, at), step.due) << step.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RtcLinksTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ThroughTheRelay") : std::string("Direct");
                         });

}  // namespace
}  // namespace velqo::test
