#include "platform/rtcsdk/link_heal.h"

#include <algorithm>

namespace velqo::rtcsdk {

bool LinkHeal::Due(bool connected, Clock::time_point now)
{
    if (connected) {
        tries_ = 0;
        wait_ = kFirstWait;
        next_ = now + kFirstWait;
        return false;
    }
    if (now < next_)
        return false;
    // Twice at the first wait (a lost message), then doubling.
    if (++tries_ >= 2)
        wait_ = std::min<Clock::duration>(wait_ * 2, kLongestWait);
    next_ = now + wait_;
    return true;
}

}  // namespace velqo::rtcsdk
