/*
 * Runs each piece of work on its own thread and keeps the thread object until it can be joined. A
 * worker reports its id through Finish as its last act; the next Start or Shutdown joins the ids
 * reported so far. One mutex guards the thread map, the finished list and the running count.
 */
#include "libcomms/detached_workers.h"

#include "libbedrock/program_end.h"
#include "libcomms/network_exchange.h"
#include "libcomms/thread_network.h"

#include <QCoreApplication>
#include <QDebug>

#include <chrono>

namespace velqo {

namespace {

}  // namespace

DetachedWorkers& DetachedWorkers::Instance()
{
    // Never destroyed: a worker that outlives the wait still finds it.
    static DetachedWorkers* const instance = [] {
        auto* workers = new DetachedWorkers;
        ProgramEnd::Add(ProgramEnd::Stage::kWorkers, "detached workers",
                        [workers](int budget_ms) { return workers->Shutdown(budget_ms); });
        return workers;
    }();
    return *instance;
}

void DetachedWorkers::Start(std::function<void()> work)
{
    // Held until the thread is in the map and counted. A worker that ends at once waits in Finish,
    // so its id is never reported before it can be found.
    std::lock_guard<std::mutex> lock(mutex_);
    JoinFinishedLocked();
    const std::uint64_t id = next_id_++;
    auto body = [this, id, work = std::move(work)] {
        work();
        // The worker's manager goes on the worker's own thread.
        ThreadNetwork::Release();
        Finish(id);
    };
    // If no thread can be made, the exception leaves before the map and the count change, and only
    // an id is skipped.
    std::thread thread = launcher_ ? launcher_(body) : std::thread(body);
    threads_.emplace(id, std::move(thread));
    ++running_;
}

int DetachedWorkers::Running() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

void DetachedWorkers::Finish(std::uint64_t id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.push_back(id);
    --running_;
    changed_.notify_all();
}

// The caller must hold mutex_. Joining under the lock cannot deadlock, because a listed worker has
// already left its last locked section.
void DetachedWorkers::JoinFinishedLocked()
{
    for (std::uint64_t id : finished_) {
        const auto found = threads_.find(id);
        if (found == threads_.end())
            continue;
        if (found->second.joinable())
            found->second.join();
        threads_.erase(found);
    }
    finished_.clear();
}

bool DetachedWorkers::Shutdown(int timeout_ms)
{
    // Set before the wait, so that running transfers end early instead of using up the timeout.
    NetworkExchange::SetAborting(true);
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait gives up the mutex, which lets workers enter Finish. With two running and one
    // ending in time, that one is joined below and the result is false.
    const bool done =
        changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return running_ == 0; });
    JoinFinishedLocked();
    // Workers still running stay aborted (the epoch moved on); new
    // exchanges work again either way.
    NetworkExchange::SetAborting(false);
    return done;
}

void DetachedWorkers::SetLauncherForTesting(Launcher launcher)
{
    std::lock_guard<std::mutex> lock(mutex_);
    launcher_ = std::move(launcher);
}

}  // namespace velqo
