/*
 * Blocking socket helpers that play the server's callers, and the fixture method that starts the
 * server for them. Every connection comes from Connect, and RawPost builds a whole HTTP exchange
 * on it and closes it. Descriptors from Connect itself belong to the caller, who ends them with
 * CloseAll or close.
 */
#include "tests/devserver/lab_callers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace velqo::test {

int Connect(const char* address, int port, const char* source)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (source != nullptr) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &local.sin_addr);
        // The local port stays zero, so the system picks a free one; the address must exist in the
        // current network namespace or bind fails.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address, &peer.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0)
        return fd;
    ::close(fd);
    return -1;
}

bool ClosedByServer(int fd)
{
    char buffer[256];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0)
            continue;
        // Zero is an orderly close and EAGAIN an open but silent connection; any other error, such
        // as a reset, counts as closed.
        return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

int OpenOnes(const std::vector<int>& fds)
{
    int open = 0;
    for (const int fd : fds)
        open += ClosedByServer(fd) ? 0 : 1;
    return open;
}

void CloseAll(std::vector<int>& fds)
{
    for (const int fd : fds)
        ::close(fd);
    fds.clear();
}

std::string ReadSome(int fd, int timeout_ms)
{
    pollfd watched{fd, POLLIN, 0};
    // A timeout, a close and an error all give an empty string.
    if (::poll(&watched, 1, timeout_ms) != 1)
        return std::string();
    char buffer[256];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

bool SendText(int fd, const std::string& text)
{
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and
    // end the test process. A partial send counts as failure.
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

bool SendUnfinishedLogin(int fd, bool in_body)
{
    // The body form promises 200 bytes and sends one; the head form stops before the blank line.
    return SendText(fd, in_body ? "POST /api/user/login HTTP/1.1\r\nHost: lab\r\nContent-Type: "
                                  "application/json\r\nContent-Length: 200\r\n\r\n{"
                                : "POST /api/user/login HTTP/1.1\r\nHost: lab\r\nX-Slow: ");
}

std::string RawPost(int port, const std::string& path, const std::string& body, const char* source,
                    int timeout_ms)
{
    const int fd = Connect(kServer, port, source);
    if (fd < 0)
        return std::string();
    // Connection: close lets the server's close end the read loop below, which doesn't look at the
    // reply's length.
    SendText(fd, "POST " + path +
                     " HTTP/1.1\r\nHost: lab\r\nContent-Type: application/json\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd watched{fd, POLLIN, 0};
        if (::poll(&watched, 1, 100) != 1)
            continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        reply.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    const std::size_t head_end = reply.find("\r\n\r\n");
    // If time runs out after the head, whatever part of the body arrived is returned.
    return head_end == std::string::npos ? std::string() : reply.substr(head_end + 4);
}

void LabTest::StartServer(const QStringList& extra)
{
    server_.RunIn(lab_.Prefix(NetworkLab::kPublic));
    QStringList arguments{QStringLiteral("--listen"), QString::fromLatin1(kServer)};
    // A failed ASSERT leaves only this method, so tests wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(server_.Start(arguments + extra)) << server_.Log().toStdString();
}

}  // namespace velqo::test
