// The pen pad driver over a scripted receiver fed through a pipe: the
// connection states, scaled and coalesced points, closing and reopening, and
// the pad holder.
#include "inkboard/dongle_nebula.h"
#include "inkboard/inkboard_manager.h"
#include "platform/pendriver/pen_receiver_library.h"
#include "platform/pendriver/scripted_pen_receiver.h"
#include "tests/inkboard/pen_recorder.h"
#include "tests/support/wait_until.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <memory>
#include <string>

#include <unistd.h>

namespace velqo {
namespace {

using test::PenRecorder;
using test::WaitUntil;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// The first value is the receiver's quiet time in milliseconds, the second the period of the
// sampling timer.
constexpr DongleTimings kFast{1, 8};
// The sampling timer never fires by itself; the test drives it.
constexpr DongleTimings kManualSampling{1, 600000};

// The four packets lead through states 4 (scanning), 10 (pad found), 2 (connecting) and 3
// (connected), in that order.
const char kConnect[] = "packet 36 0 1 1\npacket 38\npacket 36 0 2 1\npacket 41 0 4\n";

// The status is left out of the comparison; WaitForLatest checks it separately.
bool SamePoint(const pen_info& point, unsigned short x, unsigned short y, short down)
{
    return point.x == x && point.y == y && point.down == down;
}

// The test writes script lines into ends_[1] and the receiver reads them from ends_[0], so packets
// and samples are handled in the order they were fed. What the driver asks of the receiver is read
// back from Calls(), what it tells its client from recorder_.
class DongleDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe(ends_), 0);
        receiver_ = std::make_unique<ScriptedPenReceiver>(ends_[0], true);
        SetPenReceiverLibrary(receiver_.get());
    }
    void TearDown() override
    {
        // The pad goes first because its end still closes the receiver through the library
        // pointer. Clearing that pointer or deleting the receiver earlier would leave the pad
        // calling into nothing.
        pad_.reset();
        SetPenReceiverLibrary(nullptr);
        receiver_.reset();
        ::close(ends_[1]);
    }

    // Mode 0 scales by height: 8191 / 760 is about 10.78 raw units per pixel, so raw 14335, 8191
    // becomes 1330, 760. The callback is set before any Start, so no state is missed.
    void MakePad(const DongleTimings& timings)
    {
        pad_ = std::make_unique<DongleNebula>(timings);
        pad_->SetCallback(&recorder_);
        pad_->SetTargetSize(1366, 760);
        pad_->SetScaleMode(0);
    }
    // A failed ASSERT in a helper such as this returns from the helper only; the test that called
    // it runs on.
    void Feed(const std::string& lines)
    {
        ASSERT_EQ(::write(ends_[1], lines.data(), lines.size()), ssize_t(lines.size()));
    }
    int CallCount(const std::string& call) const
    {
        // The local copy makes begin and end belong to one list, even while the driver's threads
        // add further calls.
        const auto calls = receiver_->Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    // Starts the pad and waits until the scan has opened and started the receiver.
    void StartAndWaitForScan()
    {
        // The call log is kept across restarts, so the count is taken before Start and one more is
        // awaited. The scan command is the last call of the opening, which means the receiver is
        // open and started by then.
        const int scans = CallCount("command 9");
        pad_->Start();
        ASSERT_TRUE(WaitUntil([&] { return CallCount("command 9") == scans + 1; }));
    }
    int StateCount(int state) const
    {
        const auto states = recorder_.States();
        return static_cast<int>(std::count(states.begin(), states.end(), state));
    }
    void Connect()
    {
        // Counted before feeding: a test may connect several times, and an earlier 3 must not pass
        // for the new one.
        const int connected = StateCount(3);
        Feed(kConnect);
        ASSERT_TRUE(WaitUntil([&] { return StateCount(3) == connected + 1; }));
    }
    // Only the newest delivered point is compared, since the timer may have skipped the samples
    // before it.
    bool WaitForPoint(unsigned short x, unsigned short y, short down)
    {
        return WaitUntil([&] {
            const auto points = recorder_.Points();
            return !points.empty() && SamePoint(points.back(), x, y, down);
        });
    }
    // Looks at the sample stored in the driver, already scaled but perhaps not delivered. Tests
    // use it where no point can arrive yet: before the connection, or with the timer driven by
    // hand.
    bool WaitForLatest(unsigned short x, unsigned short y, short down, short status)
    {
        return WaitUntil([&] {
            const pen_info latest = pad_->LatestSample();
            return SamePoint(latest, x, y, down) && latest.status == status;
        });
    }

    // Members are destroyed in reverse order, so pad_ stands last: it uses both the recorder and
    // the receiver.
    int ends_[2] = {-1, -1};
    std::unique_ptr<ScriptedPenReceiver> receiver_;
    PenRecorder recorder_;
    std::unique_ptr<DongleNebula> pad_;
};

TEST_F(DongleDriverTest, ConnectsAndDeliversScaledPointsOnItsOwnThread)
{
    MakePad(kFast);
    StartAndWaitForScan();
    EXPECT_THAT(receiver_->Calls(), ElementsAre("target 1366 760", "count", "info 0", "detail 0",
                                                "command 11", "open 10", "start", "command 9"));
    Connect();
    EXPECT_THAT(recorder_.States(), ElementsAre(4, 10, 2, 3));
    EXPECT_EQ(recorder_.Events().back().text, u8"手写板连接成功");
    EXPECT_NE(recorder_.Events().back().thread, QThread::currentThread()) << "states come on the worker";
    EXPECT_EQ(pad_->GetDeviceState(), 3);
    EXPECT_EQ(CallCount("pad 0"), 1) << "a found pad is sent its command";

    // Truncated results for a scale of 10.78: 7200 / 10.78 gives 668 and 4100 / 10.78 gives 380.
    // Layout 24 takes the pen's position from the status, so 0x11 is down and 0x10 is up.
    Feed("sample 24 0x11 14335 8191\n");
    ASSERT_TRUE(WaitForPoint(1330, 760, 1));
    Feed("sample 35 0x10 7200 4100\n");
    ASSERT_TRUE(WaitForPoint(668, 380, 0));
    for (const auto& event : recorder_.Events()) {
        if (!event.is_state) {
            EXPECT_EQ(event.thread, QThread::currentThread()) << "points come on the pad's own thread";
        }
    }
}

TEST_F(DongleDriverTest, SamplesBeforeTheConnectionWaitForIt)
{
    MakePad(kFast);
    StartAndWaitForScan();
    Feed("sample 32 0x11 14335 0 1\n");
    ASSERT_TRUE(WaitForLatest(1330, 0, 1, 0x11));
    // A condition that is never true makes this a plain pause of 40 ms, five timer periods, in
    // which a wrongly delivered point would show up.
    WaitUntil([] { return false; }, 40);
    EXPECT_TRUE(recorder_.Points().empty());
    // The early sample was held back, not thrown away, so it arrives once state 3 is reached
    // without being fed again.
    Connect();
    ASSERT_TRUE(WaitForPoint(1330, 0, 1));
}

TEST_F(DongleDriverTest, DeliversOnlyTheLatestSampleAndOnlyWhenItChanged)
{
    MakePad(kManualSampling);
    StartAndWaitForScan();
    Connect();
    Feed("sample 24 0x11 1000 1000\nsample 24 0x11 2000 2000\n");
    ASSERT_TRUE(WaitForLatest(185, 185, 1, 0x11));
    pad_->OnSampleTimer();
    pad_->OnSampleTimer();
    ASSERT_EQ(recorder_.Points().size(), 1u);
    EXPECT_TRUE(SamePoint(recorder_.Points()[0], 185, 185, 1));

    // Another status at the same place, pen still down: nothing new.
    Feed("sample 24 0x0211 2000 2000\n");
    ASSERT_TRUE(WaitForLatest(185, 185, 1, 0x0211));
    pad_->OnSampleTimer();
    EXPECT_EQ(recorder_.Points().size(), 1u);

    // The pen lifts where it is: that changes the sample.
    Feed("sample 24 0x10 2000 2000\n");
    ASSERT_TRUE(WaitForLatest(185, 185, 0, 0x10));
    pad_->OnSampleTimer();
    ASSERT_EQ(recorder_.Points().size(), 2u);
    EXPECT_TRUE(SamePoint(recorder_.Points()[1], 185, 185, 0));
}

TEST_F(DongleDriverTest, TheTimerCoalescesABurst)
{
    MakePad(kFast);
    StartAndWaitForScan();
    Connect();
    std::string burst;
    // Each step of 70 raw units is about 6.5 pixels, so no two samples share an x and the strict
    // comparison below holds for any subset. The last one, 14000, scales to 1298.
    for (int x = 1; x <= 200; ++x)
        burst += "sample 24 0x11 " + std::to_string(x * 70) + " 4000\n";
    Feed(burst);
    ASSERT_TRUE(WaitForPoint(1298, 371, 1));
    const auto points = recorder_.Points();
    EXPECT_LT(points.size(), 200u);
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_GT(points[i].x, points[i - 1].x) << "in order, never repeated";
}

// No sample with the pen up is fed, so the driver itself must add the lift at the last position,
// between states 5 and 6. Without it a client would be left with an open stroke.
TEST_F(DongleDriverTest, ThePenLiftsBeforeTheDisconnection)
{
    MakePad(kFast);
    StartAndWaitForScan();
    Connect();
    Feed("sample 24 0x11 7200 4100\n");
    ASSERT_TRUE(WaitForPoint(668, 380, 1));
    // Drops the connection's events so that the three indexes below cover the disconnection alone.
    recorder_.Clear();
    Feed("packet 36 0 4 1\npacket 37\n");
    ASSERT_TRUE(WaitUntil([&] { return recorder_.HasState(6); }));
    const auto events = recorder_.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0].is_state && events[0].state == 5);
    EXPECT_FALSE(events[1].is_state);
    EXPECT_TRUE(SamePoint(events[1].point, 668, 380, 0));
    EXPECT_TRUE(events[2].is_state && events[2].state == 6);
    EXPECT_EQ(pad_->GetDeviceState(), 6);
}

TEST_F(DongleDriverTest, LinkEventsDependOnTheStateReportedLast)
{
    MakePad(kFast);
    StartAndWaitForScan();
    // Code 0 after connecting, and a close while not disconnecting, say
    // nothing; code 0 while scanning is a power failure. 41/0 closes the list.
    Feed("packet 36 0 2 1\npacket 36 0 0 1\npacket 37\npacket 36 0 1 1\npacket 36 0 0 1\npacket 41 0 0\n");
    // Packets are handled in order, so once 11 is seen the silent ones before it have been handled
    // too and the list can be compared exactly.
    ASSERT_TRUE(WaitUntil([&] { return recorder_.HasState(11); }));
    EXPECT_THAT(recorder_.States(), ElementsAre(2, 4, 12, 11));
}

TEST_F(DongleDriverTest, NoReceiverReportsNine)
{
    receiver_->SetReceiverCount(0);
    MakePad(kFast);
    pad_->Start();
    ASSERT_TRUE(WaitUntil([&] { return recorder_.HasState(9); }));
    EXPECT_EQ(recorder_.Events().back().text, u8"手写板连接失败，请确认USB设备已连接！");
    EXPECT_EQ(pad_->GetDeviceState(), 9);
    EXPECT_THAT(receiver_->Calls(), Not(Contains("open 10")));

    // Plugged in later: the next Start finds it.
    receiver_->SetReceiverCount(1);
    // A failed start needs no Stop before the next Start.
    StartAndWaitForScan();
    Connect();
}

TEST_F(DongleDriverTest, StopThenStartWorksAgain)
{
    MakePad(kFast);
    StartAndWaitForScan();
    Connect();
    pad_->Stop();
    ASSERT_TRUE(WaitUntil([&] { return recorder_.HasState(6); }));
    EXPECT_THAT(recorder_.States(), ElementsAre(4, 10, 2, 3, 5, 6));
    EXPECT_NE(recorder_.Events().back().thread, QThread::currentThread()) << "closed off the caller";
    const auto calls = receiver_->Calls();
    EXPECT_THAT(std::vector<std::string>(calls.end() - 3, calls.end()),
                ElementsAre("detach 10", "command 11", "close"));

    for (int round = 0; round < 2; ++round) {
        StartAndWaitForScan();
        Connect();
        const unsigned short x = static_cast<unsigned short>(100 + round);
        // Turns the pixel back into a raw value: for x = 100 the division gives 1077, and 1082
        // scales to 100.4, thus 100. The added 5 makes up for the truncated division and stays
        // below the 10.78 units of one pixel.
        Feed("sample 24 0x11 " + std::to_string(x * 8191 / 760 + 5) + " 0\n");
        ASSERT_TRUE(WaitForPoint(x, 0, 1)) << round;
        // The next round starts without waiting for state 6, so Start also has to cope with a
        // close that may still be under way.
        pad_->Stop();
    }
}

TEST_F(DongleDriverTest, TheReceiversQuietTimeIsNotSpentOnTheCallerOfStop)
{
    MakePad(kFast);
    StartAndWaitForScan();
    Connect();
    constexpr int kQuietMs = 5000;
    // Set after connecting, so the long quiet time can delay the close but not the opening.
    pad_->SetTimings(DongleTimings{kQuietMs, 8});
    QElapsedTimer clock;
    clock.start();
    pad_->Stop();
    // State 5 is reported before Stop returns, while 6 must wait for the quiet time. The limit of
    // 1000 ms leaves room for a slow machine and is still far below 5000.
    EXPECT_LT(clock.elapsed(), kQuietMs / 5) << "Stop waited for the receiver";
    EXPECT_EQ(recorder_.States().back(), 5);
    // The receiver still gets its quiet time before it is closed.
    ASSERT_TRUE(WaitUntil([&] { return recorder_.HasState(6); }, 3 * kQuietMs));
    EXPECT_GE(clock.elapsed(), kQuietMs - 100);
    const auto calls = receiver_->Calls();
    EXPECT_THAT(std::vector<std::string>(calls.end() - 3, calls.end()),
                ElementsAre("detach 10", "command 11", "close"));

    // A Start, or the pad going, during the quiet time ends it at once.
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "started again" : "deleted");
        pad_->SetTimings(kFast);
        StartAndWaitForScan();
        Connect();
        pad_->SetTimings(DongleTimings{kQuietMs, 8});
        // Counted just before Stop, because the log also holds the closes of earlier rounds.
        const int closes = CallCount("close");
        clock.restart();
        pad_->Stop();
        if (restart) {
            pad_->SetTimings(kFast);
            StartAndWaitForScan();
        } else {
            pad_.reset();
        }
        EXPECT_LT(clock.elapsed(), kQuietMs / 5);
        // Deleting the pad closes it once more, as the pad's end always does.
        EXPECT_EQ(CallCount("close"), closes + (restart ? 1 : 2));
        // No packets were fed after the restart, so the close's 6 is the last state in both
        // branches.
        EXPECT_EQ(recorder_.States().back(), 6);
    }
}

// A pad that was never started still reports 5 and 6 on Stop, and that must not block a later
// opening.
TEST_F(DongleDriverTest, StopBeforeAnyStartLeavesStartWorking)
{
    MakePad(kFast);
    pad_->Stop();
    ASSERT_TRUE(WaitUntil([&] { return recorder_.HasState(6); }));
    EXPECT_THAT(recorder_.States(), ElementsAre(5, 6));
    StartAndWaitForScan();
    Connect();
}

TEST_F(DongleDriverTest, AReceiverReportingItselfClosedIsClosedAndCanReopen)
{
    MakePad(kFast);
    StartAndWaitForScan();
    Connect();
    // The point that follows proves packet 20 has been handled without effect. It sits at 0, 0 and
    // differs from an untouched sample only by the pen being down.
    Feed("packet 20\nsample 24 0x11 0 0\n");  // still open: nothing happens
    ASSERT_TRUE(WaitForPoint(0, 0, 1));
    Feed("closed\npacket 20\nsample 24 0x11 7200 4100\n");
    ASSERT_TRUE(WaitUntil([&] { return recorder_.HasState(6); }));
    EXPECT_THAT(recorder_.States(), ElementsAre(4, 10, 2, 3, 5, 6));
    EXPECT_NE(recorder_.Events().back().thread, QThread::currentThread()) << "closed on the worker";
    EXPECT_EQ(CallCount("close"), 1);

    StartAndWaitForScan();
    Connect();
    Feed("sample 24 0x11 7200 4100\n");
    ASSERT_TRUE(WaitForPoint(668, 380, 1));
}

TEST_F(DongleDriverTest, StartWhileScanningStartsNoSecondScan)
{
    // The longer 60 ms keeps the first scan running when the second Start arrives. A Start after
    // that scan has finished does open the receiver again, as the counts of 2 show.
    MakePad(DongleTimings{60, 8});
    pad_->Start();
    pad_->Start();
    ASSERT_TRUE(WaitUntil([&] { return CallCount("command 9") == 1; }));
    EXPECT_EQ(CallCount("count"), 1);
    StartAndWaitForScan();
    EXPECT_EQ(CallCount("count"), 2);
    EXPECT_EQ(CallCount("open 10"), 2);
}

TEST_F(DongleDriverTest, PacketsOfAnotherLengthAreDropped)
{
    MakePad(kFast);
    StartAndWaitForScan();
    // Both raw packets would mean connected if they were read: one has 3 bytes, the other 3 + 61 =
    // 64. The well-formed packet at the end gives 11 and shows that they have been passed over.
    std::string long_packet = "raw 41 0 4";
    for (int i = 3; i < 64; ++i)
        long_packet += " 0";
    Feed("raw 41 0 4\n" + long_packet + "\npacket 41 0 0\n");
    ASSERT_TRUE(WaitUntil([&] { return recorder_.HasState(11); }));
    EXPECT_THAT(recorder_.States(), ElementsAre(11));
}

TEST_F(DongleDriverTest, ATargetWithoutAreaChangesNothing)
{
    MakePad(kFast);
    // Neither call reaches the receiver or the scale. A zero or negative side could not give a
    // usable factor.
    pad_->SetTargetSize(0, 600);
    pad_->SetTargetSize(600, -1);
    EXPECT_THAT(receiver_->Calls(), ElementsAre("target 1366 760"));
    StartAndWaitForScan();
    Connect();
    Feed("sample 24 0x11 14335 8191\n");
    ASSERT_TRUE(WaitForPoint(1330, 760, 1));

    // A mode the pad does not know keeps the scale.
    pad_->SetScaleMode(9);
    Feed("sample 24 0x11 7200 4100\n");
    ASSERT_TRUE(WaitForPoint(668, 380, 1));
    // Scaling by width uses 14335 / 1366, about 10.49, so the full height becomes 780 and runs
    // past the target's 760.
    pad_->SetScaleMode(1);
    Feed("sample 24 0x11 14335 8191\n");
    ASSERT_TRUE(WaitForPoint(1366, 780, 1));
}

TEST_F(DongleDriverTest, DeletingThePadWhileItReceivesWaitsForItsThreads)
{
    MakePad(kFast);
    StartAndWaitForScan();
    Connect();
    std::string stream;
    // The sleeps stretch the stream over at least 300 ms, so the pad is deleted while samples are
    // still coming in.
    for (int i = 0; i < 300; ++i)
        stream += "sample 24 0x11 " + std::to_string(i * 40) + " 100\nsleep 1\n";
    Feed(stream);
    ASSERT_TRUE(WaitUntil([&] { return recorder_.Points().size() >= 2; }));
    pad_.reset();
    const auto states = recorder_.States();
    ASSERT_GE(states.size(), 2u);
    EXPECT_THAT(std::vector<int>(states.end() - 2, states.end()), ElementsAre(5, 6));
    const std::size_t events = recorder_.Events().size();
    // A pause of 30 ms, several timer periods, for a late thread or timer to betray itself.
    WaitUntil([] { return false; }, 30);
    EXPECT_EQ(recorder_.Events().size(), events) << "nothing arrives after the pad is gone";
}

TEST_F(DongleDriverTest, TheHolderKeepsOnePadUntilReleased)
{
    Inkboard* first = InkboardManager::GetInstance();
    ASSERT_TRUE(first);
    EXPECT_EQ(InkboardManager::instance, first);
    EXPECT_EQ(InkboardManager::GetInstance(), first);
    auto* driver = dynamic_cast<DongleNebula*>(first);
    ASSERT_TRUE(driver);
    driver->SetTimings(kFast);
    first->SetCallback(&recorder_);
    EXPECT_EQ(first->GetCallback(), &recorder_);
    EXPECT_EQ(first->GetDeviceState(), 0);
    bool destroyed = false;
    // The flag is set during ReleaseInstance, which shows that the pad is deleted before the call
    // returns and not later by the event loop.
    QObject::connect(first, &QObject::destroyed, [&] { destroyed = true; });

    InkboardManager::ReleaseInstance();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(InkboardManager::instance, nullptr);
    EXPECT_THAT(recorder_.States(), ElementsAre(5, 6)) << "the client hears the pad close";

    Inkboard* second = InkboardManager::GetInstance();
    ASSERT_TRUE(second);
    // The second pad may get the address of the first, so comparing pointers would prove nothing;
    // the empty callback shows that it is new.
    EXPECT_EQ(second->GetCallback(), nullptr);
    dynamic_cast<DongleNebula*>(second)->SetTimings(kFast);
    InkboardManager::ReleaseInstance();
    InkboardManager::ReleaseInstance();  // nothing held: nothing happens
}

}  // namespace
}  // namespace velqo
