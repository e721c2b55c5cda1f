#include "platform/sigsdk/seen_messages.h"

namespace velqo::sigsdk {

bool SeenMessages::FirstTime(const std::string& sender, const std::string& transport_id)
{
    if (transport_id.empty())
        return true;
    Key key{sender, transport_id};
    if (!seen_.insert(key).second)
        return false;
    order_.push_back(std::move(key));
    if (order_.size() > capacity_) {
        seen_.erase(order_.front());
        order_.pop_front();
    }
    return true;
}

}  // namespace velqo::sigsdk
