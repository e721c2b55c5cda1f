#include "platform/sigsdk/way_tuning.h"

#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace velqo::sigsdk {

std::shared_ptr<WayTuning> WayTuning::OfThisMachine()
{
    // Never destroyed: a link may outlive the statics.
    static auto* way = new std::shared_ptr<WayTuning>(std::make_shared<WayTuning>());
    return *way;
}

// What we send is a few small messages at a time: a lost one is sent
// again after the same wait each time, not twice as long as the last (on
// a lossy way several tries in a row are lost now and then, and every
// stroke and chat line behind them waits for the one that gets through).
// Not while a queue stands on the way: the wait is the round trip's of
// before the queue, so every try comes while the message still waits in
// it, and the tries, sent again every 0.2 s, lengthen the queue the
// strokes wait in. Twice as long each time, a few tries go in the second
// it takes to drain. (The kernel keeps the waits the same only once a loss
// was noted, which a congestion control that models the way, BBR, never
// does.)
void WayTuning::Apply(int fd, bool queued)
{
    const int linear = queued ? 0 : 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_THIN_LINEAR_TIMEOUTS, &linear, sizeof linear);
}

void WayTuning::SetQueued(bool queued)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (queued == queued_)
        return;
    queued_ = queued;
    for (int fd : sockets_)
        Apply(fd, queued);
}

bool WayTuning::Queued() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_;
}

// Under the lock, so that a socket and a change of the way never cross.
void WayTuning::Tune(int fd)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Apply(fd, queued_);
    sockets_.push_back(fd);
}

void WayTuning::Forget(int fd)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), fd), sockets_.end());
}

}  // namespace velqo::sigsdk
