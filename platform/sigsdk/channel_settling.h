#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace velqo::sigsdk {

class ChannelRoster;

// Whether a joined channel has its members back after the session was lost,
// so that what the session held meanwhile reaches them. A broker that
// started anew holds no member's subscription until that member is back, so
// the held messages wait for the members the channel had (as long as the
// session's grace allows; that timer is the session's).
//
// Awaited are the other members at the loss, those who left shortly before
// it (a broker going down hands out last wills just before the loss shows),
// and those whose presence came only after it (the channel's own connection
// may lag the session's). The channel is settled once its link is back, its
// roster gathered and every awaited member in it.
class ChannelSettling {
public:
    using Moment = std::chrono::steady_clock::time_point;

    explicit ChannelSettling(std::string own_account);

    // The session was lost at now: await the members present and those who
    // left within window before it. Nothing changes while already settling.
    void AwaitAfterLoss(const std::vector<std::string>& members, Moment now,
                        std::chrono::milliseconds window);
    // Joined again after a lost session: await the members kept from then.
    void AwaitKept(std::vector<std::string> members);
    // The roster went from before to after at now (both in account order).
    void NoteMembers(const std::vector<std::string>& before, const std::vector<std::string>& after,
                     Moment now);
    // Settled: nothing awaited, or the link is back, the roster gathered and
    // every awaited member present.
    bool Settled(bool link_connected, const ChannelRoster& roster) const;
    // What was held went out: nothing is awaited any more.
    void Settle();
    // The other members to keep for a later join when the session ends
    // unwillingly: those still awaited, then those present.
    std::vector<std::string> MembersToKeep(const std::vector<std::string>& members) const;

    bool Settling() const { return settling_; }
    const std::vector<std::string>& Awaited() const { return awaited_; }

private:
    void AwaitOnce(const std::string& member);

    std::string own_;
    bool settling_ = false;
    std::vector<std::string> awaited_;
    std::map<std::string, Moment> left_at_;
};

}  // namespace velqo::sigsdk
