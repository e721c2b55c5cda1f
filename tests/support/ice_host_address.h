#pragma once

namespace velqo::test {

// libnice gathers no candidates on loopback: two members' ICE on one
// machine needs an IPv4 address on another interface that is up. False in
// a network namespace holding only loopback, say.
bool HasIceHostAddress();

// Why a test that needs one was skipped.
inline constexpr char kNoIceHostAddress[] =
    "no IPv4 address besides loopback: ICE gathers no candidates here";

}  // namespace velqo::test
