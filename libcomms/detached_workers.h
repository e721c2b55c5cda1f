#pragma once

// The worker threads of asynchronous sends. Each runs on its own and is
// never waited for by its sender, but the registry counts them, joins the
// finished ones, and at shutdown (when the Qt application object goes away,
// or on request) aborts running transfers and joins every worker.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace velqo {

class DetachedWorkers {
public:
    using Launcher = std::function<std::thread(std::function<void()>)>;

    static DetachedWorkers& Instance();

    // Runs work on a new thread; throws std::system_error when none can be made.
    void Start(std::function<void()> work);
    int Running() const;

    // Aborts running transfers and waits up to timeout_ms for the workers;
    // true when none is left. Sends made afterwards work either way, while
    // the transfers that were running stay aborted.
    bool Shutdown(int timeout_ms);

    // Replaces how threads are made (nullptr: std::thread).
    void SetLauncherForTesting(Launcher launcher);

private:
    DetachedWorkers() = default;
    void Finish(std::uint64_t id);
    void JoinFinishedLocked();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, std::thread> threads_;
    std::vector<std::uint64_t> finished_;
    std::uint64_t next_id_ = 0;
    int running_ = 0;
    Launcher launcher_;
};

}  // namespace velqo
