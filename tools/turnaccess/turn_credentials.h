#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace velqo::turnaccess {

// Time-limited TURN credentials of the shared-secret scheme the relay is
// configured with (use-auth-secret): the user name is "<expiry>:<member>"
// (expiry in seconds since 1970), the password the Base64 of its HMAC-SHA1
// under the secret. The relay refuses them after the expiry; nothing is
// stored on either side.
struct TurnCredentials {
    std::string username;
    std::string password;
    int64_t expires = 0;  // seconds since 1970

    static TurnCredentials Issue(const std::string& secret, const std::string& member, int64_t now_s,
                                 std::chrono::seconds lifetime);
    // What the relay checks: the password matches and the expiry is ahead.
    static bool Valid(const std::string& secret, const std::string& username, const std::string& password,
                      int64_t now_s);
};

}  // namespace velqo::turnaccess
