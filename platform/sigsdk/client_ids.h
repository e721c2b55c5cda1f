#pragma once

#include <string>

namespace velqo::sigsdk {

// The client ids an account connects under: its signalling session, a few
// channel links and its call, each named after the account (the broker's
// user name). The broker refuses any other id, so no account holds more
// kept sessions than these and none takes up another account's.
struct ClientIds {
    static constexpr int kChannelSlots = 4;

    static std::string Session(const std::string& user);
    static std::string Channel(const std::string& user, int slot);
    static std::string Call(const std::string& user);
    static bool Allowed(const std::string& user, const std::string& client_id);
};

}  // namespace velqo::sigsdk
