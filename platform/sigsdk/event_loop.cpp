#include "platform/sigsdk/event_loop.h"

#include "libbedrock/thread_latency.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

namespace velqo::sigsdk {

namespace {

// The loop whose task this thread runs through RunOrPost, if any.
thread_local const EventLoop* t_running_for = nullptr;

}  // namespace

EventLoop::EventLoop(bool prompt, const char* name, size_t max_queued)
    : max_queued_(max_queued == 0 ? 1 : max_queued), thread_([this, prompt, name] { Run(prompt, name); })
{
}

EventLoop::~EventLoop()
{
    if (OnLoopThread()) {
        // Once the task returns, the thread (or the RunOrPost caller) takes
        // the loop's lock again: that would be freed memory.
        std::fputs("sigsdk: an event loop was destroyed from one of its own tasks\n", stderr);
        std::abort();
    }
    Stop();
}

void EventLoop::Post(Task task)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!stopping_)
        Queue(lock, std::move(task));
}

bool EventLoop::PostWaiting(Task task, const GiveUp& give_up)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return QueueWhenRoom(lock, std::move(task), give_up);
}

bool EventLoop::QueueWhenRoom(std::unique_lock<std::mutex>& lock, Task task, const GiveUp& give_up)
{
    // The loop's own thread never waits: nothing else would make room.
    if (!OnLoopThread()) {
        ++waiting_posters_;
        room_.wait(lock, [&] { return stopping_ || tasks_.size() < max_queued_ || (give_up && give_up()); });
        --waiting_posters_;
    }
    if (stopping_ || (tasks_.size() >= max_queued_ && !OnLoopThread()))
        return false;
    Queue(lock, std::move(task));
    return true;
}

void EventLoop::WakeWaiters()
{
    // Under the lock: a waiter between its look and its sleep is not missed.
    std::lock_guard<std::mutex> lock(mutex_);
    room_.notify_all();
}

void EventLoop::Queue(std::unique_lock<std::mutex>& lock, Task task)
{
    tasks_.push_back(std::move(task));
    posted_.fetch_add(1, std::memory_order_release);
    lock.unlock();
    wake_.notify_one();
}

bool EventLoop::RunOrPost(Task task, const GiveUp& give_up)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_)
        return false;
    const bool timer_due = !timers_.empty() && timers_.begin()->first <= Clock::now();
    if (busy_ || !tasks_.empty() || timer_due)
        return QueueWhenRoom(lock, std::move(task), give_up);
    busy_ = true;
    lock.unlock();
    t_running_for = this;
    task();
    task = nullptr;
    t_running_for = nullptr;
    lock.lock();
    busy_ = false;
    // What was posted meanwhile is the loop thread's again. A thread that
    // slept through the task has nothing new to look at: waking it would
    // cost a switch for every message handed over this way.
    const bool awaited = awaiting_caller_;
    lock.unlock();
    idle_.notify_all();
    if (awaited)
        wake_.notify_one();
    return true;
}

uint64_t EventLoop::PostAfter(std::chrono::milliseconds delay, Task task)
{
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = next_timer_++;
        if (!stopping_)
            timers_.emplace(Clock::now() + delay, std::make_pair(id, std::move(task)));
    }
    wake_.notify_one();
    return id;
}

void EventLoop::Cancel(uint64_t timer_id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.first == timer_id) {
            timers_.erase(it);
            return;
        }
    }
}

void EventLoop::Stop()
{
    // Dropped outside the lock: a task's captures may end objects that
    // cancel their timers on this loop as they go.
    std::deque<Task> dropped_tasks;
    std::multimap<Clock::time_point, std::pair<uint64_t, Task>> dropped_timers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        dropped_tasks.swap(tasks_);
        dropped_timers.swap(timers_);
        room_.notify_all();
    }
    wake_.notify_one();
    const bool on_thread = std::this_thread::get_id() == thread_.get_id();
    if (thread_.joinable() && !on_thread)
        thread_.join();
    // A task that another thread runs through RunOrPost ends first too.
    if (!OnLoopThread()) {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return !busy_; });
    }
}

bool EventLoop::OnLoopThread() const
{
    return std::this_thread::get_id() == thread_.get_id() || t_running_for == this;
}

void EventLoop::Run(bool prompt, const char* name)
{
    if (name)
        pthread_setname_np(pthread_self(), name);
    if (prompt)
        RequestShortSlice();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        Task task;
        if (busy_) {
            // A RunOrPost caller runs one: its end wakes us.
            awaiting_caller_ = true;
            wake_.wait(lock);
            awaiting_caller_ = false;
            continue;
        }
        if (!tasks_.empty()) {
            task = std::move(tasks_.front());
            tasks_.pop_front();
            if (waiting_posters_ > 0 && tasks_.size() < max_queued_)
                room_.notify_all();
        } else if (!timers_.empty() && timers_.begin()->first <= Clock::now()) {
            task = std::move(timers_.begin()->second.second);
            timers_.erase(timers_.begin());
        } else if (prompt && SpinForWork(lock)) {
            continue;
        } else if (!timers_.empty()) {
            wake_.wait_until(lock, timers_.begin()->first);
            continue;
        } else {
            wake_.wait(lock);
            continue;
        }
        busy_ = true;
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

bool EventLoop::SpinForWork(std::unique_lock<std::mutex>& lock)
{
    constexpr auto kSpin = std::chrono::microseconds(50);
    const uint64_t seen = posted_.load(std::memory_order_acquire);
    lock.unlock();
    const auto until = Clock::now() + kSpin;
    bool more = false;
    while (!more && Clock::now() < until) {
        std::this_thread::yield();
        more = posted_.load(std::memory_order_acquire) != seen;
    }
    lock.lock();
    // Posted or stopped between the last look and the lock: the wake-up is
    // spent, so look again rather than sleep.
    return more || !tasks_.empty() || stopping_;
}

}  // namespace velqo::sigsdk
