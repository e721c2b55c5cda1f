#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velqo {

// The other members of a multi-member lesson: signalling account → id,
// ordered by account. A member keeps the id it came with: a later join or
// user list naming the same account does not change it.
class MultiMemberMap {
public:
    using Entry = std::pair<std::string, uint32_t>;

    // Adds the members of the channel's user list, then drops the first
    // entry (in account order) that carries the own id: the list names the
    // receiver too.
    void AddUserList(const std::vector<Entry>& users, uint32_t own_id);
    void Join(const std::string& account, uint32_t id);
    // The id of the notification is not compared.
    void Leave(const std::string& account);

    bool Contains(const std::string& account) const { return members_.count(account) > 0; }
    bool Empty() const { return members_.empty(); }
    size_t Size() const { return members_.size(); }
    // The member with the smallest account, none when the map is empty.
    std::optional<Entry> First() const;
    const std::map<std::string, uint32_t>& Entries() const { return members_; }

private:
    std::map<std::string, uint32_t> members_;
};

}  // namespace velqo
