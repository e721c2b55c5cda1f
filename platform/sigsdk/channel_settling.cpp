/*
 * Tracks which members a channel still waits for after a lost session. AwaitAfterLoss or AwaitKept
 * starts the wait, NoteMembers adds those who turn up meanwhile, and Settled compares the awaited
 * list with the roster. Settled only answers; the wait lasts until Settle is called. Departure
 * times are noted outside a wait as well, because a later loss looks back at them.
 */
#include "platform/sigsdk/channel_settling.h"

#include "platform/sigsdk/channel_roster.h"

#include <algorithm>

namespace velqo::sigsdk {

namespace {

bool Holds(const std::vector<std::string>& accounts, const std::string& account)
{
    return std::find(accounts.begin(), accounts.end(), account) != accounts.end();
}

}  // namespace

ChannelSettling::ChannelSettling(std::string own_account) : own_(std::move(own_account)) {}

void ChannelSettling::AwaitAfterLoss(const std::vector<std::string>& members, Moment now,
                                     std::chrono::milliseconds window)
{
    // A further loss during the wait must not replace the list: members not back yet would be
    // missing from the current one and be forgotten.
    if (settling_)
        return;
    settling_ = true;
    awaited_.clear();
    for (const std::string& member : members)
        AwaitOnce(member);
    // With a window of 5 s and a loss at 100 s, a member who left at 96 s is awaited and one who
    // left at 94 s is not.
    for (const auto& [member, when] : left_at_)
        if (when >= now - window)
            AwaitOnce(member);
}

void ChannelSettling::AwaitKept(std::vector<std::string> members)
{
    settling_ = true;
    // Taken as it is, without AwaitOnce's filter, so the list should already be free of the own
    // account and of duplicates.
    awaited_ = std::move(members);
}

void ChannelSettling::NoteMembers(const std::vector<std::string>& before,
                                  const std::vector<std::string>& after, Moment now)
{
    for (const std::string& member : before)
        if (!std::binary_search(after.begin(), after.end(), member))
            left_at_[member] = now;
    if (!settling_)
        return;
    // Everyone present while settling was there at the loss or came after
    // it: a member heard only now is awaited as well.
    for (const std::string& member : after)
        AwaitOnce(member);
}

bool ChannelSettling::Settled(bool link_connected, const ChannelRoster& roster) const
{
    if (!settling_)
        return true;
    if (!link_connected || roster.Gathering())
        return false;
    // With nobody awaited the test below holds at once, so a connected link and a gathered roster
    // are enough.
    const std::vector<std::string> members = roster.Members();
    return std::all_of(awaited_.begin(), awaited_.end(),
                       [&](const std::string& member) { return Holds(members, member); });
}

void ChannelSettling::Settle()
{
    settling_ = false;
    awaited_.clear();
}

std::vector<std::string> ChannelSettling::MembersToKeep(const std::vector<std::string>& members) const
{
    // With b and c awaited and a, c and d present, where a is the own account, the result is b, c,
    // d.
    std::vector<std::string> others = settling_ ? awaited_ : std::vector<std::string>();
    for (const std::string& member : members)
        if (member != own_ && !Holds(others, member))
            others.push_back(member);
    return others;
}

void ChannelSettling::AwaitOnce(const std::string& member)
{
    if (member != own_ && !Holds(awaited_, member))
        awaited_.push_back(member);
}

}  // namespace velqo::sigsdk
