/*
 * Keeps a channel's member list and turns presence messages into joins and leaves. BeginGathering
 * sends presences into a separate map while the old list stays readable; the own account's live
 * presence then makes CloseGathering compare the two and swap the new list in. After that
 * OnPresence changes the list directly.
 */
#include "platform/sigsdk/channel_roster.h"

namespace velqo::sigsdk {

ChannelRoster::ChannelRoster(std::string own_account) : own_(std::move(own_account)) {}

void ChannelRoster::BeginGathering()
{
    gathering_ = true;
    gathered_.clear();
}

bool ChannelRoster::OnPresence(const std::string& account, bool present, bool retained,
                               std::vector<Change>* changes)
{
    if (gathering_) {
        // A retained presence of the own account may stem from an earlier connection, so it is
        // gathered like any other and does not close the gathering.
        if (account == own_ && !retained && present)
            return CloseGathering(changes);
        if (present)
            gathered_[account] = true;
        else
            gathered_.erase(account);
        return false;
    }
    // The own account's presence is this member's own business; another
    // login of the same account must not take it out of the list.
    if (account == own_ || !complete_)
        return false;
    // Only a real change is reported: a repeated presence of a known member, or a leave of an
    // unknown one, adds nothing.
    const bool known = members_.count(account) > 0;
    if (present && !known) {
        members_[account] = true;
        changes->push_back({true, account});
    } else if (!present && known) {
        members_.erase(account);
        changes->push_back({false, account});
    }
    return false;
}

bool ChannelRoster::CloseGathering(std::vector<Change>* changes)
{
    gathered_[own_] = true;
    // With {a, b} before and {b, c} gathered, this reports that a left and c joined. The first
    // gathering has nothing to compare with and reports nothing.
    if (complete_) {
        for (const auto& [account, present] : members_)
            if (!gathered_.count(account))
                changes->push_back({false, account});
        for (const auto& [account, present] : gathered_)
            if (!members_.count(account))
                changes->push_back({true, account});
    }
    members_ = gathered_;
    gathered_.clear();
    gathering_ = false;
    complete_ = true;
    return true;
}

std::vector<std::string> ChannelRoster::Members() const
{
    std::vector<std::string> accounts;
    for (const auto& [account, present] : members_)
        accounts.push_back(account);
    return accounts;
}

}  // namespace velqo::sigsdk
