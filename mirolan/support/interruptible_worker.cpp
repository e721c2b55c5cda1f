/*
 * Runs a function on a thread of its own and guards two flags with one mutex, so that Cancel can
 * cut a running Sleep short before the destructor joins.
 */
#include "mirolan/support/interruptible_worker.h"

#include <chrono>

namespace velqo {

InterruptibleWorker::InterruptibleWorker(Work work)
{
    thread_ = std::thread([this, work = std::move(work)] {
        work(*this);
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    });
}

InterruptibleWorker::~InterruptibleWorker()
{
    Cancel();
    if (thread_.joinable())
        thread_.join();
}

bool InterruptibleWorker::Sleep(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before waiting too, so an earlier Cancel gives false at once, and a
    // spurious wake does not end the wait.
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cancelled_; });
}

bool InterruptibleWorker::Cancelled() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
}

void InterruptibleWorker::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
    }
    wake_.notify_all();
}

bool InterruptibleWorker::Finished() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

}  // namespace velqo
