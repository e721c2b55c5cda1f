/*
 * Runs jobs on threads that share one queue, a busy count and a stop flag under a single mutex.
 * Post wakes one worker, and Stop waits for the busy count to reach zero. Stopping is final: later
 * posts are dropped.
 */
#include "tools/devserver/worker_pool.h"

namespace velqo {

WorkerPool::WorkerPool(unsigned threads)
{
    for (unsigned k = 0; k < threads; ++k)
        threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool()
{
    Stop(std::chrono::milliseconds(0));
}

void WorkerPool::Post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (stopping_)
            return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

bool WorkerPool::Stop(std::chrono::milliseconds wait)
{
    bool all_ended = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
        wake_.notify_all();
        // Waiting releases the mutex, which workers need to lower busy_.
        all_ended = idle_.wait_for(lock, wait, [this] { return busy_ == 0; });
    }
    for (std::thread& thread : threads_) {
        if (all_ended)
            thread.join();
        else
            thread.detach();
    }
    threads_.clear();
    return all_ended;
}

void WorkerPool::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_)
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        // Unlocked so that other workers and Post can proceed; a job must not throw, as that would
        // end the program.
        lock.unlock();
        job();
        lock.lock();
        --busy_;
        idle_.notify_all();
    }
}

}  // namespace velqo
