/*
 * Passes a reply body to the wrapped callback, or drops it when that is null.
 */
#include "mirolan/backend/forwarding_callback.h"

namespace velqo {

ForwardingCallback::ForwardingCallback(HttpConnCallback* target) : target_(target) {}

void ForwardingCallback::handle(const std::string& body)
{
    if (target_ != nullptr)
        target_->handle(body);
}

}  // namespace velqo
