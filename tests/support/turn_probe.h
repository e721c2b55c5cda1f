#pragma once

#include <string>

namespace velqo::test {

// Asks a TURN relay on UDP for an allocation with long-term credentials,
// the way a call's ICE agent would: the first request learns the realm and
// nonce, the second is signed with the credentials.
class TurnProbe {
public:
    TurnProbe(std::string host, int port) : host_(std::move(host)), port_(port) {}

    // 0 when the relay allocated, else the STUN error code of its answer
    // (401: the credentials were refused); -1 when it did not answer.
    int Allocate(const std::string& username, const std::string& password, int timeout_ms = 3000) const;
    // True when anything answers a STUN binding request.
    bool Answers(int timeout_ms) const;

private:
    std::string host_;
    int port_;
};

}  // namespace velqo::test
