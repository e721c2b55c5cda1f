#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velqo::rtcsdk {

// The TURN credentials a lesson's admission carries. Time-limited ones
// name their expiry (seconds since 1970) before a colon in the user name,
// as relays with a shared secret issue them; others never expire here.
struct RelayCredentials {
    std::string username;
    std::string password;

    bool Empty() const { return username.empty(); }
    // 0 for credentials without an expiry.
    int64_t Expiry() const;
    bool ExpiredAt(int64_t now_s) const;
    // The relays ("turn://host:port", with or without credentials of their
    // own) with these credentials in their place (escaped); as they are
    // when these are empty.
    std::vector<std::string> Apply(const std::vector<std::string>& relays) const;
};

}  // namespace velqo::rtcsdk
