#pragma once

#include <string>

namespace velqo::test {

// One of the account's channel client ids from the top slot down (the
// signalling client takes them from the bottom), taking turns: the broker
// closes the older of two connections under one id, so a test's clients of
// one account must not share one.
std::string NextChannelId(const std::string& user);

}  // namespace velqo::test
