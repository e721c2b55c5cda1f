#pragma once

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

class QUdpSocket;

namespace velqo::test {

// Asks a TURN relay on UDP for an allocation with long-term credentials,
// the way a call's ICE agent would: the first request learns the realm and
// nonce, the second is signed with the credentials.
class TurnProbe {
public:
    TurnProbe(std::string host, int port) : host_(std::move(host)), port_(port) {}

    // 0 when the relay allocated, else the STUN error code of its answer
    // (401: the credentials were refused); -1 when it did not answer. The
    // allocation is released again.
    int Allocate(const std::string& username, const std::string& password, int timeout_ms = 3000) const;
    // The same from the caller's socket, whose allocation the relay keeps
    // while the socket lives (or until released).
    int Allocate(QUdpSocket& socket, const std::string& username, const std::string& password,
                 int timeout_ms = 3000) const;
    // Asks the socket's allocation for a permission to send to peer (an IPv4
    // address): 0 when granted (nothing is sent to the peer), else as
    // Allocate (403: the relay does not forward there).
    int Permit(QUdpSocket& socket, const std::string& peer, const std::string& username,
               const std::string& password, int timeout_ms = 3000) const;
    // Ends the allocation of the socket; true when the relay confirmed it.
    bool Release(QUdpSocket& socket, const std::string& username, const std::string& password,
                 int timeout_ms = 3000) const;
    // True when anything answers a STUN binding request.
    bool Answers(int timeout_ms) const;

private:
    using Attributes = std::vector<std::pair<quint16, QByteArray>>;
    // A request of type with the attributes, signed the way a TURN client
    // signs: sent once to learn the realm and nonce, then with the
    // credentials. 0 on an answer of type success, else as Allocate.
    int Signed(QUdpSocket& socket, quint16 type, quint16 success, const Attributes& attributes,
               const std::string& username, const std::string& password, int timeout_ms) const;

    std::string host_;
    int port_;
};

}  // namespace velqo::test
