#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace velqo::sigsdk {

// A thread of its own that runs posted tasks one at a time in posting order,
// and delayed tasks when they fall due. Tasks still queued when the loop is
// destroyed are dropped. RunOrPost lets another thread run a task itself
// while the loop is idle: tasks still run one at a time and in order.
class EventLoop {
public:
    using Clock = std::chrono::steady_clock;
    using Task = std::function<void()>;

    // prompt: the thread asks for a short scheduling slice, to run soon
    // after work is posted (RequestShortSlice), and looks for more work a
    // moment before it sleeps. Without it the thread sleeps as soon as it is
    // idle: a loop nobody waits for spends nothing on spinning. name (up to
    // 15 characters, a text that outlives the loop) tells the thread apart
    // in the system's lists.
    explicit EventLoop(bool prompt = false, const char* name = nullptr);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void Post(Task task);
    // Runs task on the calling thread at once when the loop has nothing
    // queued and runs nothing; otherwise posts it. Saves waking the loop's
    // thread for work that comes from another event thread. The task must
    // not wait for the loop.
    void RunOrPost(Task task);
    // Returns an id for Cancel (never 0).
    uint64_t PostAfter(std::chrono::milliseconds delay, Task task);
    void Cancel(uint64_t timer_id);
    // Ends the thread after the task it is running; joins it unless called on
    // the loop's own thread.
    void Stop();
    // True on the loop's thread, and on a thread while it runs a task
    // through RunOrPost.
    bool OnLoopThread() const;

private:
    void Run(bool prompt, const char* name);
    // Appends task and wakes the thread; releases lock.
    void Queue(std::unique_lock<std::mutex>& lock, Task task);
    // Waits a moment for more work before sleeping: the echo of a message
    // usually follows its acknowledgement within microseconds, and a
    // sleeping thread takes much longer to wake.
    bool SpinForWork(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    std::multimap<Clock::time_point, std::pair<uint64_t, Task>> timers_;
    uint64_t next_timer_ = 1;
    bool stopping_ = false;
    // A task is running, on the loop's thread or on a RunOrPost caller's.
    bool busy_ = false;
    // The loop's thread found work while a RunOrPost caller was busy and
    // waits for the caller's end.
    bool awaiting_caller_ = false;
    std::condition_variable idle_;
    std::atomic<uint64_t> posted_{0};
    std::thread thread_;
};

}  // namespace velqo::sigsdk
