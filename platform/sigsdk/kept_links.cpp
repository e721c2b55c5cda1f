/*
 * Assigns client ids to an account's links and remembers them, so that asking again yields the
 * same id with resume set. Channel ids come from a fixed number of slots, each held by one channel
 * name at a time. Kept members are handed out once, or dropped when another channel takes their
 * channel's slot.
 */
#include "platform/sigsdk/kept_links.h"

#include "platform/sigsdk/client_ids.h"

#include <algorithm>

namespace velqo::sigsdk {

KeptLinks::KeptLinks(std::string account) : account_(std::move(account)) {}

KeptLinks::Id KeptLinks::TakeSession()
{
    if (!session_.empty())
        return {session_, true};
    session_ = ClientIds::Session(account_);
    return {session_, false};
}

KeptLinks::Id KeptLinks::TakeChannel(const std::string& name,
                                     const std::function<bool(const std::string&)>& in_use)
{
    auto known = channels_.find(name);
    if (known != channels_.end())
        return {known->second, true};
    std::string id;
    // With slots 0 and 2 held, slot 1 is taken: the walk ends once id is set.
    for (int slot = 0; slot < ClientIds::kChannelSlots && id.empty(); ++slot) {
        std::string candidate = ClientIds::Channel(account_, slot);
        if (std::none_of(channels_.begin(), channels_.end(),
                         [&](const auto& entry) { return entry.second == candidate; }))
            id = std::move(candidate);
    }
    for (auto it = channels_.begin(); it != channels_.end() && id.empty(); ++it) {
        if (!in_use(it->first)) {
            // Copied before the erase below, which destroys the entry holding it.
            id = it->second;
            members_.erase(it->first);
            channels_.erase(it);
            break;
        }
    }
    // An empty id is not stored: the next call would find it and report a session to resume.
    if (!id.empty())
        channels_[name] = id;
    return {id, false};
}

void KeptLinks::ReleaseChannel(const std::string& name)
{
    channels_.erase(name);
}

void KeptLinks::KeepMembers(const std::string& name, std::vector<std::string> members)
{
    members_[name] = std::move(members);
}

std::optional<std::vector<std::string>> KeptLinks::TakeMembers(const std::string& name)
{
    auto kept = members_.find(name);
    if (kept == members_.end())
        return std::nullopt;
    std::vector<std::string> members = std::move(kept->second);
    members_.erase(kept);
    return members;
}

}  // namespace velqo::sigsdk
