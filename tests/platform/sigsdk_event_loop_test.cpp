// The instance's event thread: order, timers, stopping at any moment, the
// bound of its queue, and its end from one of its own tasks; a link's
// reports handed over to it.
#include "platform/sigsdk/event_loop.h"
#include "platform/sigsdk/report_hand_over.h"

#include "tests/support/thread_slice.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velqo::sigsdk {
namespace {

class Done {
public:
    void Set()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }
    bool Wait(int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

// Keeps the loop's thread in a task (held once it is in) until released.
void HoldLoop(EventLoop& loop, Done& held, Done& release)
{
    loop.Post([&held, &release] {
        held.Set();
        release.Wait();
    });
    ASSERT_TRUE(held.Wait());
}

// A prompt loop's thread asks for the short slice; a plain one keeps the
// usual.
TEST(EventLoop, APromptLoopRunsWithAShortSlice)
{
    if (test::ThreadSliceNs() < 0)
        GTEST_SKIP() << "this kernel reports no slices";
    for (const bool prompt : {true, false}) {
        EventLoop loop(prompt);
        long long slice = 0;
        Done done;
        loop.Post([&] {
            slice = test::ThreadSliceNs();
            done.Set();
        });
        ASSERT_TRUE(done.Wait());
        if (prompt)
            EXPECT_EQ(slice, 100000);
        else
            EXPECT_GT(slice, 100000);
    }
}

TEST(EventLoop, ItsThreadCarriesTheNameGiven)
{
    EventLoop loop(false, "named loop");
    char name[16] = {};
    Done done;
    loop.Post([&] {
        pthread_getname_np(pthread_self(), name, sizeof(name));
        done.Set();
    });
    ASSERT_TRUE(done.Wait());
    EXPECT_STREQ(name, "named loop");
}

TEST(EventLoop, RunsTasksInPostingOrderAndTimersWhenDue)
{
    EventLoop loop;
    std::vector<int> order;  // touched on the loop's thread only
    Done done;
    const uint64_t cancelled = loop.PostAfter(std::chrono::milliseconds(20), [&] { order.push_back(99); });
    loop.PostAfter(std::chrono::milliseconds(40), [&] {
        order.push_back(3);
        done.Set();
    });
    loop.PostAfter(std::chrono::milliseconds(10), [&] { order.push_back(2); });
    loop.Post([&] { order.push_back(0); });
    loop.Post([&] { order.push_back(1); });
    loop.Cancel(cancelled);
    ASSERT_TRUE(done.Wait());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(EventLoop, StopsWhateverItIsDoing)
{
    // Right after a task a prompt loop's thread looks for more work before
    // it sleeps, a plain one sleeps at once; a stop then must still end it.
    for (const bool prompt : {true, false}) {
        for (int i = 0; i < 150; ++i) {
            EventLoop loop(prompt);
            Done ran;
            loop.Post([&] { ran.Set(); });
            ASSERT_TRUE(ran.Wait());
        }
    }
    std::atomic<int> after_stop{0};
    {
        EventLoop loop;
        loop.PostAfter(std::chrono::hours(1), [&] { ++after_stop; });
        loop.Stop();
        loop.Post([&] { ++after_stop; });
    }
    EXPECT_EQ(after_stop.load(), 0);
}

// An idle loop lets the caller run the task itself, as if on the loop.
TEST(EventLoop, RunOrPostRunsOnTheCallersThreadWhileTheLoopIsIdle)
{
    EventLoop loop;
    std::thread::id ran_on;
    bool on_loop = false;
    loop.RunOrPost([&] {
        ran_on = std::this_thread::get_id();
        on_loop = loop.OnLoopThread();
    });
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_TRUE(on_loop);
    EXPECT_FALSE(loop.OnLoopThread());
}

// Several threads hand tasks over both ways at once: tasks never overlap,
// and each thread's tasks run in the order it handed them over.
TEST(EventLoop, RunOrPostKeepsTasksOneAtATimeAndInOrder)
{
    constexpr int kThreads = 4;
    constexpr int kTasks = 2000;
    EventLoop loop;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::map<int, std::vector<int>> seen;  // by thread, touched inside tasks only
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i) {
                auto task = [&, t, i] {
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    seen[t].push_back(i);
                    running.fetch_sub(1);
                };
                if (i % 3 == 0)
                    loop.Post(task);
                else
                    loop.RunOrPost(task);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    Done done;
    loop.Post([&] { done.Set(); });
    ASSERT_TRUE(done.Wait());
    EXPECT_FALSE(overlapped.load());
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kTasks)) << "thread " << t;
        EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end())) << "thread " << t;
    }
}

// How often the thread has gone to sleep so far, or -1.
long long TimesAsleep(pid_t thread)
{
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size(), key) == 0)
            return std::stoll(line.substr(key.size()));
    return -1;
}

// Tasks run through RunOrPost while the loop sleeps leave its thread asleep;
// what is posted or falls due while such a task runs is still the loop's.
TEST(EventLoop, RunOrPostLeavesASleepingLoopAsleep)
{
    EventLoop loop;
    pid_t thread = 0;
    Done known;
    loop.Post([&] {
        thread = gettid();
        known.Set();
    });
    ASSERT_TRUE(known.Wait());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const long long before = TimesAsleep(thread);
    ASSERT_GE(before, 0);
    int ran = 0;
    for (int i = 0; i < 100; ++i) {
        loop.RunOrPost([&] { ++ran; });
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(ran, 100);
    EXPECT_LT(TimesAsleep(thread) - before, 10);

    Done posted;
    Done timed;
    loop.RunOrPost([&] {
        loop.Post([&] { posted.Set(); });
        loop.PostAfter(std::chrono::milliseconds(5), [&] { timed.Set(); });
        // Long enough for the loop's thread to find the work and wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    });
    EXPECT_TRUE(posted.Wait());
    EXPECT_TRUE(timed.Wait());
}

// A stop waits for a task another thread runs through RunOrPost; nothing
// handed over after it runs.
TEST(EventLoop, StopWaitsForATaskRunByAnotherThread)
{
    EventLoop loop;
    Done started;
    Done release;
    std::atomic<bool> finished{false};
    std::thread runner([&] {
        loop.RunOrPost([&] {
            started.Set();
            release.Wait();
            finished = true;
        });
    });
    ASSERT_TRUE(started.Wait());
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        loop.Stop();
        stopped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(stopped.load());
    release.Set();
    stopper.join();
    runner.join();
    EXPECT_TRUE(finished.load());
    bool ran_after = false;
    loop.RunOrPost([&] { ran_after = true; });
    EXPECT_FALSE(ran_after);
}

// A connection's thread that finds the queue full waits for room and its
// tasks keep their order; the loop's own thread never waits; a waiting
// poster gives up when asked to, or when the loop stops.
TEST(EventLoop, AFullQueueHoldsOtherThreadsBackButNeverTheLoopsOwn)
{
    constexpr size_t kMax = 4;
    EventLoop loop(false, nullptr, kMax);
    std::vector<int> seen;  // touched inside tasks only
    Done started;
    Done release;
    std::atomic<bool> own_posted{false};
    loop.Post([&] {
        started.Set();
        release.Wait();
        for (int i = 100; i < 103; ++i)
            loop.PostWaiting([&seen, i] { seen.push_back(i); });
        own_posted = true;
    });
    ASSERT_TRUE(started.Wait());
    std::atomic<int> queued{0};
    std::thread connection([&] {
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(loop.RunOrPost([&seen, i] { seen.push_back(i); }));
            ++queued;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(queued.load(), static_cast<int>(kMax)) << "the queue took more than its bound";
    release.Set();
    connection.join();
    Done done;
    loop.PostWaiting([&] { done.Set(); });
    ASSERT_TRUE(done.Wait());
    EXPECT_TRUE(own_posted.load());
    std::vector<int> connection_tasks;
    for (int value : seen)
        if (value < 100)
            connection_tasks.push_back(value);
    EXPECT_EQ(connection_tasks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(seen.size(), 13u);

    // Full again: a poster asked to give up, and one that the stop ends.
    Done blocked;
    Done unblock;
    HoldLoop(loop, blocked, unblock);
    for (size_t i = 0; i < kMax; ++i)
        ASSERT_TRUE(loop.PostWaiting([] {}));
    std::atomic<bool> give_up{false};
    std::atomic<int> outcome{-1};
    std::thread abandoned([&] { outcome = loop.PostWaiting([] {}, [&] { return give_up.load(); }) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(outcome.load(), -1) << "did not wait for room";
    give_up = true;
    loop.WakeWaiters();
    abandoned.join();
    EXPECT_EQ(outcome.load(), 0);
    std::thread stopped([&] { outcome = loop.PostWaiting([] {}) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread stopper([&] { loop.Stop(); });
    // The stop ends the wait while the held task still runs: no room can
    // come before it, however slowly the stopper's thread is scheduled.
    stopped.join();
    unblock.Set();
    stopper.join();
    EXPECT_EQ(outcome.load(), 0);
}

// A link's thread waiting for room must not hold up the link's stop, which
// waits for that thread: a report waiting while the link stops, or coming
// then, is dropped; once the stop is over, reports wait as before.
TEST(ReportHandOver, ReportsWaitingWhileTheLinkStopsAreDropped)
{
    EventLoop loop(false, nullptr, 1);
    ReportHandOver hand_over(&loop);
    Done blocked;
    Done unblock;
    HoldLoop(loop, blocked, unblock);
    ASSERT_TRUE(hand_over.Post([] {}));
    std::atomic<int> waiting{-1};
    std::atomic<int> during{-1};
    std::thread link([&] { waiting = hand_over.Post([] {}) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(waiting.load(), -1) << "did not wait for room";
    hand_over.WhileStopping([&] {
        // The link's client joins its thread here.
        link.join();
        during = hand_over.Post([] {}) ? 1 : 0;
    });
    EXPECT_EQ(waiting.load(), 0);
    EXPECT_EQ(during.load(), 0);

    std::atomic<int> after{-1};
    std::thread restarted([&] { after = hand_over.Post([] {}) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(after.load(), -1) << "a report after the stop was dropped";
    unblock.Set();
    restarted.join();
    EXPECT_EQ(after.load(), 1);
    loop.Stop();
}

// Destroyed from one of its own tasks, a loop would have its thread take
// its freed lock once the task returns: a hard error instead.
TEST(EventLoopDeathTest, DestroyedFromItsOwnTaskAbortsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* loop = new EventLoop;
            loop->Post([loop] { delete loop; });
            std::this_thread::sleep_for(std::chrono::seconds(2));
        },
        "destroyed from one of its own tasks");
    EXPECT_DEATH(
        {
            auto* loop = new EventLoop;
            loop->RunOrPost([loop] { delete loop; });
        },
        "destroyed from one of its own tasks");
}

}  // namespace
}  // namespace velqo::sigsdk
