// The video's rate between the engine and its control, driven through a
// fake of what it reads of the engine and does to it, on a clock the test
// moves as the engine's timers would.
#include "platform/rtcsdk/rate_orchestrator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

using namespace rtcsdk;
using namespace std::chrono_literals;

// What the links and channels show, and a record of what was done to them.
class FakeEngine final : public RateOrchestrator::Engine {
public:
    struct Word {
        uint32_t uid;
        std::string kind;
        PeerLinks::Reception word;
    };
    struct Task {
        RateTime due;
        std::function<void(RateTime)> run;
    };

    std::map<std::string, std::map<uint32_t, SendReport>> reports;
    Moments sounds;
    Moments pictures;
    bool troubled = false;

    std::vector<int> targets;
    std::vector<VideoStep> steps;
    std::vector<std::pair<int, int>> sound_rates;
    std::vector<int> sound_losses;
    std::vector<Word> words;
    std::vector<bool> way_queued;
    std::vector<bool> calm;
    std::set<uint32_t> noted_queues;
    int refreshes = 0;
    int watch_starts = 0;
    std::vector<Task> tasks;
    std::vector<std::string> lines;
    RateTime now{};

    std::map<uint32_t, SendReport> Reports(const std::string& kind) override { return reports[kind]; }
    Moments Sounds() override { return sounds; }
    Moments Pictures() override { return pictures; }
    void RefreshReports() override { ++refreshes; }
    void SetCalm(bool on) override { calm.push_back(on); }
    bool Troubled() override { return troubled; }
    void NoteQueue(uint32_t uid) override { noted_queues.insert(uid); }
    void SetVideoTarget(int bps) override { targets.push_back(bps); }
    void SetVideoStep(const VideoStep& step) override { steps.push_back(step); }
    void SetSoundRate(int bps, int frame_ms) override { sound_rates.emplace_back(bps, frame_ms); }
    void SetSoundLoss(int percent) override { sound_losses.push_back(percent); }
    void SendWord(uint32_t uid, const std::string& kind, const PeerLinks::Reception& word) override
    {
        words.push_back({uid, kind, word});
    }
    void SetWayQueued(bool queued) override { way_queued.push_back(queued); }
    void StartInboundWatch() override { ++watch_starts; }
    void RunAfter(std::chrono::milliseconds delay, std::function<void(RateTime)> task) override
    {
        tasks.push_back({now + delay, std::move(task)});
    }
    void Log(const std::string& line) override { lines.push_back(line); }

    // The tasks due by now, run.
    void RunDue()
    {
        std::vector<Task> due;
        auto first_later = std::stable_partition(tasks.begin(), tasks.end(),
                                                 [this](const Task& task) { return task.due <= now; });
        due.assign(std::make_move_iterator(tasks.begin()), std::make_move_iterator(first_later));
        tasks.erase(tasks.begin(), first_later);
        for (Task& task : due)
            task.run(now);
    }
    int LinesWith(const std::string& text) const
    {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != l.npos; }));
    }
    std::vector<Word> WordsTo(uint32_t uid) const
    {
        std::vector<Word> to;
        std::copy_if(words.begin(), words.end(), std::back_inserter(to),
                     [uid](const Word& w) { return w.uid == uid; });
        return to;
    }
};

constexpr uint32_t kMember = 1002;

RtpReception::Moment SoundQueued(int queue_ms)
{
    RtpReception::Moment sound;
    sound.queue_ms = sound.newest_queue_ms = queue_ms;
    sound.silent_ms = 10;
    sound.source_ms = 20000;
    return sound;
}

RtpReception::Moment PictureAt(int64_t bps, int queue_ms = 10)
{
    RtpReception::Moment picture;
    picture.bits_per_second = picture.recent_bits_per_second = bps;
    picture.queue_ms = picture.newest_queue_ms = queue_ms;
    picture.silent_ms = 20;
    picture.source_ms = 20000;
    return picture;
}

class RateOrchestratorTest : public ::testing::Test {
protected:
    static constexpr auto kUpdateEvery = 500ms;
    static constexpr auto kWatchEvery = std::chrono::milliseconds(VideoRateController::kInboundWatchMs);

    RateOrchestratorTest()
    {
        engine_.now = RateTime{} + 1h;
        rate_.Begin(engine_.now);
        rate_.Restart();
    }

    // The encoder handed the links what a rate of bps sends in a span.
    void Send(int64_t bps, std::chrono::milliseconds span)
    {
        rate_.Handed()->fetch_add(static_cast<uint64_t>(bps * span.count() / 8000));
    }
    // A rate update half a second on, the video sent at sent_bps meanwhile.
    void Update(int64_t sent_bps = 0)
    {
        Send(sent_bps, kUpdateEvery);
        engine_.now += kUpdateEvery;
        boot_ += kUpdateEvery;
        rate_.NoteStandingStill(boot_, engine_.now);
        rate_.Update(engine_.now);
        engine_.RunDue();
    }
    // Watches on what comes in, on time, over a span.
    void Watch(std::chrono::milliseconds span)
    {
        for (auto at = 0ms; at < span; at += kWatchEvery) {
            engine_.now += kWatchEvery;
            boot_ += kWatchEvery;
            if (rate_.WatchGoesOn())
                rate_.Watch(engine_.now, engine_.now);
            engine_.RunDue();
        }
    }
    // The member's fresh report on our video: what reached it, queued so long.
    void Reported(int64_t received_bps, double queue_s)
    {
        SendReport report;
        report.reported = true;
        report.received_bps = received_bps;
        report.queue_delay_s = queue_s;
        report.round_trip_s = 0.05;
        report.round_trip_mark = ++mark_;
        report.peer_report_at = engine_.now;
        engine_.reports["video"][kMember] = report;
        engine_.reports["audio"][kMember] = report;
        engine_.reports["audio"][kMember].received_bps = 32000;
    }
    static PeerLinks::Reception WordOf(double queue_s)
    {
        PeerLinks::Reception word;
        word.at_once = true;
        word.queue_delay_s = queue_s;
        return word;
    }

    FakeEngine engine_;
    RateOrchestrator rate_{engine_};
    std::chrono::nanoseconds boot_ = 1h;
    uint64_t mark_ = 0;
};

// The orchestrator applies the control's target through what it asks the
// encoder for: a queue in the reports cuts it once, and the broker links
// hear of the queue once, not with every update it stands.
TEST_F(RateOrchestratorTest, AStandingQueueInTheReportsCutsTheTargetAndTellsTheBrokerLinksOnce)
{
    ASSERT_EQ(engine_.targets.size(), 1u) << "the start's target applied";
    const int start = engine_.targets.back();
    for (int i = 0; i < 4; ++i) {
        Reported(380000, 0.0);
        Update(380000);
    }
    EXPECT_EQ(rate_.SentBps(), 380000) << "measured from the bytes handed to the links";
    EXPECT_EQ(engine_.targets.back(), start) << "a clean way at the start's rate keeps it";
    EXPECT_TRUE(engine_.way_queued.empty());
    const size_t lines_before = engine_.lines.size();

    Reported(300000, 0.3);
    Update(380000);
    ASSERT_EQ(engine_.way_queued, std::vector<bool>{true});
    EXPECT_LT(engine_.targets.back(), 300000) << "cut under what got through";
    EXPECT_EQ(engine_.refreshes, 5) << "each update reads the reports anew";
    const int cut = engine_.targets.back();
    EXPECT_EQ(engine_.LinesWith("video target "), 1) << "one line for the one change";
    EXPECT_GT(engine_.lines.size(), lines_before);

    // The same report read again is not a new queue: held.
    Update(cut);
    EXPECT_EQ(engine_.targets.back(), cut);
    EXPECT_EQ(engine_.way_queued.size(), 1u) << "told once while it stands";
    // The sound beside a cut video takes less.
    EXPECT_LT(engine_.sound_rates.back().first, engine_.sound_rates.front().first);

    // Gone for WayQueue::kMemory: the broker links hear so, once.
    for (int i = 0; i < 8; ++i) {
        Reported(cut, 0.0);
        Update(cut);
    }
    EXPECT_EQ(engine_.way_queued, (std::vector<bool>{true, false}));
}

// Too short a span makes no rate: it waits for a later measure.
TEST_F(RateOrchestratorTest, WhatWasSentIsMeasuredOverSpansOfAtLeastFourTenths)
{
    Send(400000, 500ms);
    engine_.now += 300ms;
    rate_.Update(engine_.now);
    EXPECT_EQ(rate_.SentBps(), 0);
    engine_.now += 200ms;
    rate_.Update(engine_.now);
    EXPECT_EQ(rate_.SentBps(), 400000);
}

// A queue on what comes in is told to its sender at once, then once an
// interval while it stands; the member's link holds its control packets
// back, and the broker links hear of it.
TEST_F(RateOrchestratorTest, AQueueOnTheWayInIsToldToItsSenderOnceAnInterval)
{
    engine_.sounds = {{kMember, SoundQueued(10)}, {1003, SoundQueued(5)}};
    engine_.pictures = {{kMember, PictureAt(200000)}};
    Watch(1000ms);
    EXPECT_TRUE(engine_.words.empty()) << "in time: nothing to tell";

    engine_.sounds[kMember] = SoundQueued(150);
    Watch(kWatchEvery);
    auto words = engine_.WordsTo(kMember);
    ASSERT_EQ(words.size(), 2u) << "on the sound's report and the picture's";
    EXPECT_EQ(words[0].kind, "audio");
    EXPECT_EQ(words[1].kind, "video");
    for (const auto& word : words) {
        EXPECT_TRUE(word.word.at_once);
        EXPECT_DOUBLE_EQ(word.word.queue_delay_s, 0.15);
    }
    EXPECT_EQ(engine_.noted_queues, std::set<uint32_t>{kMember});
    EXPECT_EQ(engine_.way_queued, std::vector<bool>{true});
    EXPECT_TRUE(engine_.WordsTo(1003).empty());

    Watch(MemberWords::kPace - 2 * kWatchEvery);
    EXPECT_EQ(engine_.WordsTo(kMember).size(), 2u) << "paced while it stands";
    Watch(2 * kWatchEvery);
    EXPECT_EQ(engine_.WordsTo(kMember).size(), 4u) << "again an interval later";

    // A member whose picture no longer comes is not told: it cuts nothing.
    engine_.words.clear();
    engine_.pictures[kMember].silent_ms = 600;
    Watch(2000ms);
    EXPECT_TRUE(engine_.words.empty());
}

// Read late (the process waited for the processor), what came looks
// queued: for a moment the watch reads nothing.
TEST_F(RateOrchestratorTest, AWatchRunLateReadsNothingForAMoment)
{
    engine_.sounds = {{kMember, SoundQueued(150)}};
    engine_.pictures = {{kMember, PictureAt(200000)}};
    engine_.now += 100ms;
    rate_.Watch(engine_.now - ProcessorWait::kLate, engine_.now);
    EXPECT_TRUE(engine_.words.empty());
    EXPECT_TRUE(engine_.way_queued.empty());
    Watch(ProcessorWait::kSpan - kWatchEvery);
    EXPECT_TRUE(engine_.words.empty());
    Watch(2 * kWatchEvery);
    EXPECT_EQ(engine_.WordsTo(kMember).size(), 2u);
}

// A member that paused on what came in to it hears a moment later that its
// way here is clear, only where its sound comes in time and nothing
// queued on the way in meanwhile.
TEST_F(RateOrchestratorTest, AnAnswerIsSentAMomentLaterOnlyWhenTheWayInIsClear)
{
    struct Case {
        const char* what;
        RtpReception::Moment sound;
        int inbound_queue_ms;  // a watch read this between the word and the answer (-1: no watch)
        bool answered;
    };
    RtpReception::Moment just_begun = SoundQueued(10);
    just_begun.source_ms = RtpReception::kSettlingMs - 1;
    RtpReception::Moment overdue = SoundQueued(10);
    overdue.overdue_ms = 30;
    const Case cases[] = {
        {"its sound in time", SoundQueued(10), -1, true},
        {"its sound queued", SoundQueued(60), -1, false},
        {"its sound overdue", overdue, -1, false},
        {"its sound just begun", just_begun, -1, false},
        {"a queue on the way in meanwhile", SoundQueued(10), 200, false},
    };
    for (const Case& c : cases) {
        FakeEngine engine;
        engine.now = RateTime{} + 1h;
        RateOrchestrator rate(engine);
        rate.Begin(engine.now);
        engine.sounds = {{kMember, c.sound}};
        PeerLinks::Reception word = WordOf(0.0);
        word.paused = true;
        rate.Told(kMember, word, engine.now);
        ASSERT_EQ(engine.tasks.size(), 1u) << c.what;
        EXPECT_EQ(engine.tasks[0].due, engine.now + RateOrchestrator::kAnswerAfter) << c.what;
        if (c.inbound_queue_ms >= 0) {
            engine.now += 100ms;
            engine.sounds[1003] = SoundQueued(c.inbound_queue_ms);
            rate.Watch(engine.now, engine.now);
            engine.sounds.erase(1003);
        }
        engine.now += RateOrchestrator::kAnswerAfter - 1ms;
        engine.RunDue();
        EXPECT_TRUE(engine.WordsTo(kMember).empty()) << c.what << ": not before its moment";
        engine.now += 1ms;
        engine.RunDue();
        const auto words = engine.WordsTo(kMember);
        ASSERT_EQ(words.size(), c.answered ? 1u : 0u) << c.what;
        if (c.answered) {
            EXPECT_EQ(words[0].kind, "video");
            EXPECT_TRUE(words[0].word.at_once && words[0].word.way_clear);
            EXPECT_DOUBLE_EQ(words[0].word.queue_delay_s, 0.01);
        }
    }
}

// A member's word acts at once: a queue it sees on our way holds back the
// broker links and its link's control packets, and the target follows
// without waiting for the next update; an interval's report is no word.
TEST_F(RateOrchestratorTest, AMembersWordOfAQueueIsActedOnAtOnce)
{
    for (int i = 0; i < 4; ++i) {
        Reported(380000, 0.0);
        Update(380000);
    }
    const int refreshes = engine_.refreshes;
    const int target = engine_.targets.back();

    PeerLinks::Reception report = WordOf(0.3);
    report.at_once = false;
    rate_.Told(kMember, report, engine_.now);
    EXPECT_TRUE(engine_.way_queued.empty()) << "not a word";
    EXPECT_EQ(engine_.refreshes, refreshes);

    engine_.now += 100ms;
    Send(380000, 100ms);
    Reported(300000, 0.3);
    rate_.Told(kMember, WordOf(0.3), engine_.now);
    EXPECT_EQ(engine_.way_queued, std::vector<bool>{true});
    EXPECT_EQ(engine_.noted_queues, std::set<uint32_t>{kMember});
    EXPECT_EQ(engine_.refreshes, refreshes + 1) << "the reports read at once";
    EXPECT_LT(engine_.targets.back(), target) << "the rate followed at once";
    EXPECT_EQ(engine_.LinesWith("told of a queue of 300 ms: the rate follows at once"), 1);
    EXPECT_TRUE(engine_.tasks.empty()) << "a queue is no sign: nothing to answer";
}

// A member's sign of a narrowed way pauses our video at once and is
// answered a moment later; taken back, the video goes on as it was.
TEST_F(RateOrchestratorTest, AMembersSignPausesTheVideoUntilTakenBack)
{
    for (int i = 0; i < 4; ++i) {
        Reported(380000, 0.0);
        Update(380000);
    }
    const int target = engine_.targets.back();
    PeerLinks::Reception sign = WordOf(0.0);
    sign.sign = true;
    rate_.Told(kMember, sign, engine_.now);
    EXPECT_TRUE(rate_.Now().Paused());
    EXPECT_TRUE(engine_.steps.back().paused);
    EXPECT_EQ(engine_.sound_rates.back().second, rate_.Now().sound_frame_ms);
    EXPECT_TRUE(engine_.noted_queues.empty()) << "a sign alone is no queue: a lossy line signs too";
    EXPECT_TRUE(engine_.way_queued.empty());
    EXPECT_EQ(engine_.tasks.size(), 1u) << "its answer waits";
    EXPECT_EQ(engine_.LinesWith("paused (1002 told of a queue of 0 ms, on its sign)"), 1);

    PeerLinks::Reception taken_back = WordOf(0.0);
    taken_back.sign_taken_back = true;
    engine_.now += 200ms;
    rate_.Told(kMember, taken_back, engine_.now);
    EXPECT_FALSE(rate_.Now().Paused());
    EXPECT_FALSE(engine_.steps.back().paused);
    EXPECT_EQ(engine_.targets.back(), target);
    EXPECT_EQ(engine_.LinesWith("took its sign back"), 1);
}

// A machine's sleep is no queue on the way: what the reports and the sound
// say in the seconds after it is of the sleep, and what was handed to the
// links over it is no rate.
TEST_F(RateOrchestratorTest, AStopIsNotJudgedAsAQueue)
{
    for (int i = 0; i < 4; ++i) {
        Reported(380000, 0.0);
        Update(380000);
    }
    // An update up to two seconds late is the loop's own lateness.
    boot_ += 1400ms;
    engine_.now += 1400ms;
    Reported(380000, 0.0);
    Update(380000);
    EXPECT_EQ(engine_.LinesWith("stood still"), 0);
    const int target = engine_.targets.back();
    const size_t applied = engine_.targets.size();

    boot_ += 20s;
    Send(380000, 20s);
    Update(380000);
    EXPECT_EQ(engine_.LinesWith("the call stood still for 20"), 1);
    EXPECT_EQ(engine_.targets.size(), applied) << "nothing judged just after the stop";

    // Rounds of watches and an update: for three seconds the queued
    // sound and reports are the stop's.
    engine_.sounds = {{kMember, SoundQueued(400)}};
    engine_.pictures = {{kMember, PictureAt(200000)}};
    for (int round = 0; round < 3; ++round) {
        Watch(250ms);
        Reported(100000, 0.4);
        Update(380000);
        EXPECT_LT(rate_.SentBps(), 400000) << "the stop's bytes are no rate";
    }
    EXPECT_TRUE(engine_.words.empty()) << "the sound that waited in the socket";
    EXPECT_TRUE(engine_.way_queued.empty());
    EXPECT_EQ(engine_.targets.size(), applied);

    Watch(250ms);
    Reported(100000, 0.4);
    Update(380000);
    EXPECT_EQ(engine_.LinesWith("stood still"), 1);
    EXPECT_LT(engine_.targets.back(), target) << "judged again once the stop's reports are through";
    EXPECT_EQ(engine_.way_queued, std::vector<bool>{true});
}

// No video either way and nothing amiss for a while: the watches go calm
// and the inbound one stops; video again, and they are quick at once.
TEST_F(RateOrchestratorTest, TheWatchesRestWithoutVideoAndWakeWithIt)
{
    EXPECT_EQ(engine_.calm, std::vector<bool>{false});
    EXPECT_EQ(engine_.watch_starts, 1);
    const auto calm_after = std::chrono::duration_cast<std::chrono::milliseconds>(WatchPace::kCalmAfter);
    for (auto at = 0ms; at < calm_after - kUpdateEvery; at += kUpdateEvery)
        Update();
    EXPECT_FALSE(engine_.calm.back());
    EXPECT_TRUE(rate_.WatchGoesOn());
    Update();
    Update();
    EXPECT_TRUE(engine_.calm.back());
    EXPECT_EQ(engine_.LinesWith("watches calm"), 1);
    EXPECT_FALSE(rate_.WatchGoesOn()) << "the watch stops at its next turn";

    engine_.pictures = {{kMember, PictureAt(200000)}};
    Update();
    EXPECT_FALSE(engine_.calm.back());
    EXPECT_EQ(engine_.watch_starts, 2) << "the stopped watch starts again";
    Update();
    EXPECT_EQ(engine_.watch_starts, 2) << "once";

    // Trouble on the links keeps them quick as video does.
    engine_.pictures.clear();
    engine_.troubled = true;
    for (int i = 0; i < 30; ++i)
        Update();
    EXPECT_FALSE(engine_.calm.back());
}

}  // namespace
}  // namespace velqo::test
