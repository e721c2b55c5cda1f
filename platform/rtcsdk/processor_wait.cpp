/*
 * Remembers the last watch that ran at least kLate overdue and tells whether that is under kSpan
 * ago.
 */
#include "platform/rtcsdk/processor_wait.h"

namespace velqo::rtcsdk {

void ProcessorWait::Watched(Clock::time_point due, Clock::time_point now)
{
    if (now - due >= kLate)
        late_at_ = now;
}

bool ProcessorWait::Waited(Clock::time_point now) const
{
    return late_at_ && now - *late_at_ < kSpan;
}

}  // namespace velqo::rtcsdk
