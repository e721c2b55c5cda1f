#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace velqo {

// Failed logins counted per account and address together, and per address
// (callers on loopback by the pair only): past a few free ones each further
// failure closes the key for a while, twice as long each time up to a cap,
// and a login on a closed key is refused unread, so guessing slows down
// without a thread sleeping. No key is the account's alone: a stranger's
// failures close the stranger's own keys, never the account to an address
// that has not failed. A success opens its pair again; counts are forgotten
// after a quiet while.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    struct Rules {
        int free_per_pair = 5;
        int free_per_address = 20;
        std::chrono::seconds first_wait{1};
        std::chrono::seconds longest_wait{60};
        std::chrono::minutes forget_after{15};
    };

    LoginThrottle();
    explicit LoginThrottle(Rules rules);

    // How long the attempt must still wait; zero when it may go ahead.
    std::chrono::seconds Wait(const std::string& account, const std::string& address);
    void Failed(const std::string& account, const std::string& address);
    void Succeeded(const std::string& account, const std::string& address);

private:
    struct Tally {
        int failures = 0;
        Clock::time_point last_failure;
        Clock::time_point open_at;
    };

    void Count(const std::string& key, int free, Clock::time_point now);
    std::chrono::seconds Remaining(const std::string& key, Clock::time_point now) const;
    void Forget(Clock::time_point now);

    const Rules rules_;
    std::mutex mutex_;
    std::map<std::string, Tally> counts_;
};

}  // namespace velqo
