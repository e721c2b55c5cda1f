#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velqo {

// A thread of its own that waits in small steps and can be called off: its
// owner cancels and joins it, so nothing it touches outlives the owner.
class InterruptibleWorker {
public:
    using Work = std::function<void(InterruptibleWorker& worker)>;

    // Starts work at once on the new thread.
    explicit InterruptibleWorker(Work work);
    // Cancels and joins.
    ~InterruptibleWorker();
    InterruptibleWorker(const InterruptibleWorker&) = delete;
    InterruptibleWorker& operator=(const InterruptibleWorker&) = delete;

    // From the work: waits ms; false when cancelled before or during it.
    bool Sleep(int ms);
    bool Cancelled() const;

    void Cancel();
    bool Finished() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace velqo
