/*
 * Relays TCP between clients and a server on loopback, with one thread polling all the sockets.
 * The constructor starts that thread only once the listener and the wake descriptor are ready; the
 * destructor wakes it, joins it and then closes what is left. pairs_ needs no lock because the
 * thread alone uses it until the join, while the mode and the accepted count are atomics shared
 * with the test.
 */
#include "tests/support/link_cutter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace velqo::test {

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// Moves what from has to to, or drops it; false once from has closed.
bool Pass(int from, int to, bool drop)
{
    char buffer[65536];
    const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
    // 0 means the peer closed and a negative value an error; either ends the pair.
    if (got <= 0)
        return false;
    // send() may take only part of the buffer, hence the loop. Dropped data has still been read,
    // so the sender notices nothing. MSG_NOSIGNAL turns a closed peer into an error instead of a
    // SIGPIPE.
    for (ssize_t sent = 0; !drop && sent < got;) {
        const ssize_t wrote = ::send(to, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        sent += wrote;
    }
    return true;
}

}  // namespace

LinkCutter::LinkCutter(int server_port) : server_port_(server_port)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (listener_ < 0 || wake_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

LinkCutter::~LinkCutter()
{
    if (thread_.joinable()) {
        // An eventfd takes exactly 8 bytes. The write ends a poll that otherwise has no time
        // limit.
        const uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
        thread_.join();
    }
    for (const auto& [client, server] : pairs_) {
        ::close(client);
        ::close(server);
    }
    if (listener_ >= 0)
        ::close(listener_);
    if (wake_ >= 0)
        ::close(wake_);
}

void LinkCutter::Accept()
{
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(server_port_);
    // If the server cannot be reached, the client is closed too and not counted.
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    ++accepted_;
    pairs_.emplace_back(client, server);
}

void LinkCutter::Run()
{
    for (;;) {
        // Slot 0 is the wake descriptor, 1 the listener, and pair i has slots 2 + 2i and 3 + 2i:
        // pair 1 is at 4 and 5.
        std::vector<pollfd> waits{{wake_, POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const auto& [client, server] : pairs_) {
            waits.push_back({client, POLLIN, 0});
            waits.push_back({server, POLLIN, 0});
        }
        if (::poll(waits.data(), waits.size(), -1) < 0)
            continue;
        if (waits[0].revents)
            return;
        // Taken before Accept, which may add a pair that has no slot in waits yet.
        const size_t polled = pairs_.size();
        if (waits[1].revents)
            Accept();
        // Read once, so that one round treats all pairs and both directions alike.
        const Mode mode = mode_;
        std::vector<std::pair<int, int>> open;
        for (size_t i = 0; i < polled; ++i) {
            const auto [client, server] = pairs_[i];
            bool alive = true;
            if (waits[2 + 2 * i].revents)
                alive = Pass(client, server, mode == Mode::kCut);
            // Answers are dropped in kDeaf as well as kCut, requests above only in kCut.
            if (alive && waits[3 + 2 * i].revents)
                alive = Pass(server, client, mode != Mode::kPass);
            if (alive) {
                open.push_back(pairs_[i]);
            } else {
                ::close(client);
                ::close(server);
            }
        }
        // Carries over a pair accepted in this round; it is polled from the next one on.
        for (size_t i = polled; i < pairs_.size(); ++i)
            open.push_back(pairs_[i]);
        pairs_ = std::move(open);
    }
}

}  // namespace velqo::test
