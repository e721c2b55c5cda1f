#include "platform/rtcsdk/way_queue.h"

namespace velqo::rtcsdk {

void WayQueue::Measured(double queue_s, Clock::time_point now)
{
    if (queue_s >= kQueuedS)
        seen_at_ = now;
}

bool WayQueue::Stands(Clock::time_point now) const
{
    return seen_at_ && now - *seen_at_ < kMemory;
}

}  // namespace velqo::rtcsdk
