/*
 * Keeps lesson members by account, filled from user lists and single joins and thinned by leaves.
 */
#include "mirolan/legacy/multi_member_map.h"

namespace velqo {

void MultiMemberMap::AddUserList(const std::vector<Entry>& users, uint32_t own_id)
{
    for (const Entry& user : users)
        members_.insert(user);
    for (auto it = members_.begin(); it != members_.end(); ++it) {
        if (it->second == own_id) {
            members_.erase(it);
            // Leaving at once is needed: the erase has invalidated the iterator that the loop
            // would advance next.
            return;
        }
    }
}

void MultiMemberMap::Join(const std::string& account, uint32_t id)
{
    members_.insert({account, id});
}

void MultiMemberMap::Leave(const std::string& account)
{
    members_.erase(account);
}

std::optional<MultiMemberMap::Entry> MultiMemberMap::First() const
{
    if (members_.empty())
        return std::nullopt;
    return *members_.begin();
}

}  // namespace velqo
