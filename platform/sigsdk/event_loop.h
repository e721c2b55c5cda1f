#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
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
//
// What a connection receives comes through PostWaiting and RunOrPost, which
// hold the queue at MaxQueued tasks: a thread that finds it full waits for
// room, so a broker faster than the loop is held back by the connection it
// sends on rather than piling up here. Post (the caller's requests, the
// loop's own work) never waits.
//
// Destroying a loop from one of its own tasks is a hard error (the process
// aborts): the thread would go on with the loop's freed state.
class EventLoop {
public:
    using Clock = std::chrono::steady_clock;
    using Task = std::function<void()>;
    // Asked again while a poster waits for room: true gives up.
    using GiveUp = std::function<bool()>;

    static constexpr size_t kDefaultMaxQueued = 1024;

    // prompt: the thread asks for a short scheduling slice, to run soon
    // after work is posted (RequestShortSlice), and looks for more work a
    // moment before it sleeps. Without it the thread sleeps as soon as it is
    // idle: a loop nobody waits for spends nothing on spinning. name (up to
    // 15 characters, a text that outlives the loop) tells the thread apart
    // in the system's lists.
    explicit EventLoop(bool prompt = false, const char* name = nullptr,
                       size_t max_queued = kDefaultMaxQueued);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void Post(Task task);
    // Posts task once fewer than MaxQueued tasks wait; until then the
    // calling thread waits, unless it is the loop's own. False when the
    // task was dropped: the loop stopped, or give_up said so (asked again
    // after WakeWaiters).
    bool PostWaiting(Task task, const GiveUp& give_up = nullptr);
    // Waiting posters look at their give_up again.
    void WakeWaiters();
    size_t MaxQueued() const { return max_queued_; }
    // Runs task on the calling thread at once when the loop has nothing
    // queued and runs nothing; otherwise posts it as PostWaiting does.
    // Saves waking the loop's thread for work that comes from another event
    // thread. The task must not wait for the loop.
    bool RunOrPost(Task task, const GiveUp& give_up = nullptr);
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
    // Waits for room as PostWaiting says, then queues; releases lock when
    // it queues.
    bool QueueWhenRoom(std::unique_lock<std::mutex>& lock, Task task, const GiveUp& give_up);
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
    // Signalled when a queued task is taken, the loop stops or waiters are
    // asked to look again.
    std::condition_variable room_;
    const size_t max_queued_;
    size_t waiting_posters_ = 0;
    std::atomic<uint64_t> posted_{0};
    std::thread thread_;
};

}  // namespace velqo::sigsdk
