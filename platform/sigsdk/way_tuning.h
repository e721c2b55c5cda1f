#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace velqo::sigsdk {

// Whether a queue stands on the way from this machine (a call measured
// one), and the broker links' sockets that send over it: each resends a
// lost message after the same short wait every time only while none does.
// The call that measures the way and the links share one; a link hands it
// a socket of its own (a duplicate it closes only after Forget), so a
// change never reaches a socket number that by then is someone else's.
class WayTuning {
public:
    // The way every link and call of this process shares unless given
    // another.
    static std::shared_ptr<WayTuning> OfThisMachine();

    // From any thread; sockets tuned at once.
    void SetQueued(bool queued);
    bool Queued() const;

    // fd is tuned now and on every change until it is forgotten.
    void Tune(int fd);
    void Forget(int fd);

    // How a socket is tuned for the way's state.
    static void Apply(int fd, bool queued);

private:
    mutable std::mutex mutex_;
    bool queued_ = false;
    std::vector<int> sockets_;
};

}  // namespace velqo::sigsdk
