// The instance's event thread: order, timers, and stopping at any moment.
#include "platform/sigsdk/event_loop.h"

#include "tests/support/thread_slice.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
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

}  // namespace
}  // namespace velqo::sigsdk
