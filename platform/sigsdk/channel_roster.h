#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velqo::sigsdk {

// Who is in one channel, from the retained presence messages. After each
// (re)subscription the broker first hands over the retained presences; the
// echo of the member's own presence, published after the subscription was
// granted, comes behind them and closes the gathering. Live presences after
// that are joins and leaves.
class ChannelRoster {
public:
    struct Change {
        bool joined = false;
        std::string account;
    };

    explicit ChannelRoster(std::string own_account);

    // A (re)subscription was made: gather the members anew.
    void BeginGathering();
    // A presence of account (present false: emptied). Returns true when this
    // message closed the gathering; changes gets the joins and leaves to
    // report (after the first gathering: against the members before it).
    bool OnPresence(const std::string& account, bool present, bool retained, std::vector<Change>* changes);

    bool Gathering() const { return gathering_; }
    // A presence of the own account emptied once the member is in: an
    // earlier connection's leave or will that came after this one said it
    // is here. The member says it again, or the broker holds the emptied
    // one for those who join later.
    bool OwnPresenceEmptied(const std::string& account, bool present) const
    {
        return account == own_ && !present && complete_ && !gathering_;
    }
    // True once the first gathering closed.
    bool Complete() const { return complete_; }
    // The members, own account included, in account order.
    std::vector<std::string> Members() const;

private:
    bool CloseGathering(std::vector<Change>* changes);

    std::string own_;
    bool gathering_ = false;
    bool complete_ = false;
    std::map<std::string, bool> members_;
    std::map<std::string, bool> gathered_;
};

}  // namespace velqo::sigsdk
