#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velqo::sigsdk {

// An account's links whose sessions the broker keeps while they are away
// (until a clean logout ends them): the client id of the session link and
// of each channel's link, and the other members each channel had when the
// session was lost. The broker takes an account's links under a few ids of
// its own only (ClientIds), so a channel link holds one of a few slots.
class KeptLinks {
public:
    // A link's client id, and whether its connection takes up the session
    // the broker kept for it.
    struct Id {
        std::string client_id;
        bool resume = false;
    };

    explicit KeptLinks(std::string account);

    // The session link's id, taken up when a lost connection left it.
    Id TakeSession();
    // The link of channel name: the id it kept from before, else the lowest
    // slot no kept channel holds, else the slot of a kept channel not in use
    // now (whose session the broker then drops, with the members it had).
    // An empty client id when every slot is in use.
    Id TakeChannel(const std::string& name, const std::function<bool(const std::string&)>& in_use);
    // Left on purpose: the broker keeps nothing for it any more.
    void ReleaseChannel(const std::string& name);

    // The other members channel name had when the session was lost.
    void KeepMembers(const std::string& name, std::vector<std::string> members);
    // Those members, once; none when nothing was kept for the channel.
    std::optional<std::vector<std::string>> TakeMembers(const std::string& name);

private:
    std::string account_;
    std::string session_;
    std::map<std::string, std::string> channels_;
    std::map<std::string, std::vector<std::string>> members_;
};

}  // namespace velqo::sigsdk
