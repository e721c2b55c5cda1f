#include "tools/devserver/heartbeat_server.h"

#include "tools/devserver/dev_store.h"
#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/heartbeat_stream.h"
#include "tools/devserver/request_log.h"

#include "libbedrock/api/session_records.h"
#include "libcomms/struct_json_reader.h"

#include <QDateTime>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace velqo {

namespace {

constexpr std::size_t kReadChunk = 4096;

bool MakeNonBlocking(int socket)
{
    const int flags = ::fcntl(socket, F_GETFL, 0);
    return flags >= 0 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool ReadHeartbeat(const std::string& text, ClientHeartbeatRequest& heartbeat)
{
    try {
        StructJsonReader reader;
        reader.Parse(text.c_str(), text.size());
        if (!reader.GetValue(nullptr, false).IsObject())
            return false;
        reader.Read(heartbeat);
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

// What a client wrote, fit for one log line.
std::string Printable(const std::string& text)
{
    std::string printable = text.substr(0, 128);
    for (char& c : printable) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return printable;
}

std::string Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

}  // namespace

struct HeartbeatServer::Client {
    HeartbeatStream stream;
};

HeartbeatServer::HeartbeatServer(DevStore& store, bool answer_elsewhere)
    : store_(store), answer_elsewhere_(answer_elsewhere)
{
}

HeartbeatServer::~HeartbeatServer()
{
    Stop();
    if (listener_ >= 0)
        ::close(listener_);
}

int HeartbeatServer::Bind(int port, const std::string& host)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        return -1;
    const int reuse = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        ::close(listener_);
        listener_ = -1;
        return -1;
    }
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        !MakeNonBlocking(listener_)) {
        ::close(listener_);
        listener_ = -1;
        return -1;
    }
    return ntohs(address.sin_port);
}

bool HeartbeatServer::Start()
{
    if (listener_ < 0 || thread_.joinable() || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void HeartbeatServer::Stop()
{
    if (!thread_.joinable())
        return;
    stopping_ = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t woken = ::write(wake_[1], &byte, 1);
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
    wake_[0] = wake_[1] = -1;
}

void HeartbeatServer::Serve()
{
    while (!stopping_) {
        std::vector<pollfd> watched = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const auto& client : clients_)
            watched.push_back({client.first, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
            break;
        if (watched[1].revents & POLLIN)
            Accept();
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents == 0)
                continue;
            const int socket = watched[i].fd;
            if (!Read(socket, *clients_.at(socket))) {
                ::close(socket);
                clients_.erase(socket);
            }
        }
    }
    CloseAll();
}

void HeartbeatServer::Accept()
{
    for (;;) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
            return;
        if (clients_.size() >= kMaxClients) {
            ::close(socket);
            continue;
        }
        clients_.emplace(socket, std::make_unique<Client>());
    }
}

bool HeartbeatServer::Read(int socket, Client& client)
{
    char buffer[kReadChunk];
    const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0)
        return false;
    for (const std::string& text : client.stream.Take(buffer, static_cast<std::size_t>(got))) {
        int reply = 0;
        if (!Answer(text, reply))
            continue;
        const std::string answer = "{\"reply\":" + std::to_string(reply) + "}";
        // A client that does not take its replies is let go.
        if (::send(socket, answer.data(), answer.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer.size()))
            return false;
    }
    return !client.stream.Overflowed();
}

bool HeartbeatServer::Answer(const std::string& text, int& reply)
{
    ClientHeartbeatRequest heartbeat;
    heartbeat.type = -1;
    if (!ReadHeartbeat(text, heartbeat)) {
        WriteRequestLog(Now() + " HEARTBEAT malformed (" + std::to_string(text.size()) + " bytes)");
        return false;
    }
    // The token stays out of the log, as in the request lines.
    const bool known = store_.AccountByToken(heartbeat.token).has_value();
    reply = answer_elsewhere_ ? kReplyElsewhere : kReplyAlive;
    WriteRequestLog(Now() + " HEARTBEAT type=" + std::to_string(heartbeat.type) +
                    " userMark=" + Printable(heartbeat.userMark) +
                    " session=" + (known ? "known" : "unknown") + " -> reply=" + std::to_string(reply));
    return true;
}

void HeartbeatServer::CloseAll()
{
    for (const auto& client : clients_)
        ::close(client.first);
    clients_.clear();
}

}  // namespace velqo
