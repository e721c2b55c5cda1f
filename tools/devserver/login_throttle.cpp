#include "tools/devserver/login_throttle.h"

#include <algorithm>

namespace velqo {

namespace {

// Beyond this many remembered keys the quiet ones are forgotten first.
constexpr std::size_t kKeysBeforeForgetting = 4096;

// The address is the pair's last part: an account cannot end in a newline.
std::string PairKey(const std::string& account, const std::string& address)
{
    return "pair:" + account + "\n" + address;
}

// Callers on this machine's loopback (the tests, ./run.sh's clients) are
// counted by the pair only: one address for all of them.
std::string AddressKey(const std::string& address)
{
    const bool loopback = address.rfind("127.", 0) == 0 || address == "::1" || address.empty();
    return loopback ? std::string() : "address:" + address;
}

}  // namespace

LoginThrottle::LoginThrottle() : LoginThrottle(Rules{}) {}

LoginThrottle::LoginThrottle(Rules rules) : rules_(rules) {}

std::chrono::seconds LoginThrottle::Wait(const std::string& account, const std::string& address)
{
    std::lock_guard<std::mutex> guard(mutex_);
    const Clock::time_point now = Clock::now();
    return std::max(Remaining(PairKey(account, address), now), Remaining(AddressKey(address), now));
}

void LoginThrottle::Failed(const std::string& account, const std::string& address)
{
    std::lock_guard<std::mutex> guard(mutex_);
    const Clock::time_point now = Clock::now();
    if (counts_.size() > kKeysBeforeForgetting)
        Forget(now);
    Count(PairKey(account, address), rules_.free_per_pair, now);
    if (!AddressKey(address).empty())
        Count(AddressKey(address), rules_.free_per_address, now);
}

void LoginThrottle::Succeeded(const std::string& account, const std::string& address)
{
    std::lock_guard<std::mutex> guard(mutex_);
    counts_.erase(PairKey(account, address));
}

void LoginThrottle::Count(const std::string& key, int free, Clock::time_point now)
{
    Tally& count = counts_[key];
    if (count.failures > 0 && now - count.last_failure > rules_.forget_after)
        count = {};
    ++count.failures;
    count.last_failure = now;
    const int over = count.failures - free;
    if (over <= 0)
        return;
    // 1 s, 2 s, 4 s ... up to the longest wait.
    const int doublings = std::min(over - 1, 16);
    const auto wait =
        std::min<std::chrono::seconds>(rules_.first_wait * (1 << doublings), rules_.longest_wait);
    count.open_at = now + wait;
}

std::chrono::seconds LoginThrottle::Remaining(const std::string& key, Clock::time_point now) const
{
    const auto found = counts_.find(key);
    if (found == counts_.end() || found->second.open_at <= now)
        return std::chrono::seconds(0);
    // Rounded up: a caller told "0" must not be refused.
    return std::chrono::ceil<std::chrono::seconds>(found->second.open_at - now);
}

void LoginThrottle::Forget(Clock::time_point now)
{
    for (auto it = counts_.begin(); it != counts_.end();) {
        if (now - it->second.last_failure > rules_.forget_after && it->second.open_at <= now)
            it = counts_.erase(it);
        else
            ++it;
    }
}

}  // namespace velqo
