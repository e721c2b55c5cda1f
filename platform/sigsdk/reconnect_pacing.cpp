/*
 * Computes back-off waits without keeping a current delay: the caller passes its delay to Wait and
 * feeds Next's result into the following try.
 */
#include "platform/sigsdk/reconnect_pacing.h"

#include <algorithm>

namespace velqo::sigsdk {

ReconnectPacing::ReconnectPacing(unsigned first_s, unsigned max_s, std::chrono::milliseconds grace_max)
    : first_s_(first_s), max_s_(max_s), grace_max_(grace_max)
{
}

std::chrono::milliseconds ReconnectPacing::Wait(unsigned delay_s, bool grace_running) const
{
    const std::chrono::milliseconds wait = std::chrono::seconds(std::max(1u, delay_s));
    return grace_running ? std::min(wait, grace_max_) : wait;
}

unsigned ReconnectPacing::Next(unsigned delay_s) const
{
    const unsigned delay = std::max(1u, delay_s);
    // With a longest of 30, 16 gives 30 and 30 stays; 40 stays 40.
    return std::min(delay * 2, std::max(delay, max_s_));
}

}  // namespace velqo::sigsdk
