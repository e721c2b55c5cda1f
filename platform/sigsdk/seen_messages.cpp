/*
 * Finds repeats with a set of ids per sender, a queue of the same ids by age, and a list of
 * senders by recency that SenderOf reorders on each lookup.
 */
#include "platform/sigsdk/seen_messages.h"

namespace velqo::sigsdk {

SeenMessages::Sender& SeenMessages::SenderOf(const std::string& sender)
{
    auto it = senders_.find(sender);
    if (it != senders_.end()) {
        // Splicing moves the node itself, so the stored iterator stays valid.
        recent_.splice(recent_.begin(), recent_, it->second.recent);
        return it->second;
    }
    if (senders_.size() >= max_senders_) {
        auto oldest = senders_.find(recent_.back());
        size_ -= oldest->second.order.size();
        senders_.erase(oldest);
        recent_.pop_back();
    }
    recent_.push_front(sender);
    Sender& made = senders_[sender];
    made.recent = recent_.begin();
    return made;
}

bool SeenMessages::FirstTime(const std::string& sender, const std::string& transport_id)
{
    if (transport_id.empty())
        return true;
    Sender& from = SenderOf(sender);
    if (!from.seen.insert(transport_id).second)
        return false;
    from.order.push_back(transport_id);
    ++size_;
    // With a capacity of 2, ids a, b, c forget a, which would then count as new.
    if (from.order.size() > capacity_) {
        from.seen.erase(from.order.front());
        from.order.pop_front();
        --size_;
    }
    return true;
}

}  // namespace velqo::sigsdk
