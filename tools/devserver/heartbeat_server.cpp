/*
 * Serves heartbeat connections from one thread built around poll. Bind opens the listener and must
 * succeed before Start launches the thread; Stop wakes it through a pipe and joins it. Each round,
 * Read cuts incoming bytes into objects, Answer picks the reply and Heard decides whether the
 * connection counts as a member's or a stranger's. New connections are accepted afterwards, and
 * CloseIdle supplies the next poll timeout. The client map has no lock because only the serving
 * thread touches it, and every removal goes through Drop, which keeps the attendance informed.
 */
#include "tools/devserver/heartbeat_server.h"

#include "tools/devserver/dev_store.h"
#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/heartbeat_stream.h"
#include "tools/devserver/lesson_attendance.h"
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

#include <algorithm>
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

// Text that is valid JSON but no object, such as "[1]", fails just like text the reader rejects
// with an exception.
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
    // The cut keeps the log line short, and replacing control bytes keeps a client from starting a
    // line of its own: "a\nb" becomes "a?b". The cast matters where char is signed, since UTF-8
    // bytes would otherwise be negative and count as control bytes.
    std::string printable = text.substr(0, 128);
    for (char& c : printable) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return printable;
}

using Clock = std::chrono::steady_clock;

std::string Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

}  // namespace

struct HeartbeatServer::Client {
    HeartbeatStream stream;
    uint32_t address = 0;  // the peer's, in network order
    Clock::time_point connected = Clock::now();
    // Means nothing until beaten is set; before that the deadline runs from connected.
    Clock::time_point last_beat;
    bool beaten = false;
    std::string token;
    std::string account_uuid;  // set while its last heartbeat carries a member's session

    bool Member() const { return !account_uuid.empty(); }
};

HeartbeatServer::HeartbeatServer(DevStore& store, bool answer_elsewhere, LessonAttendance* attendance,
                                 HeartbeatLimits limits)
    : store_(store), answer_elsewhere_(answer_elsewhere), attendance_(attendance), limits_(limits)
{
}

HeartbeatServer::~HeartbeatServer()
{
    // The thread still polls the listener, so it has to end before the descriptor is closed.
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
    // getsockname overwrites address with what was really bound, so a request for port 0 returns
    // the port the system chose. The listener has to be non-blocking because Accept calls accept4
    // until it fails, which would otherwise stall the whole loop.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0 ||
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
    // The pipe is created last, so a refused call, unbound or already running, leaves the existing
    // pipe alone.
    if (listener_ < 0 || thread_.joinable() || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void HeartbeatServer::Stop()
{
    if (!thread_.joinable())
        return;
    // The flag is set before the byte is written, so the loop sees it once woken. Without the
    // byte, a poll with no client to time out could wait forever.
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
    int wait_ms = -1;
    while (!stopping_) {
        // Slots 0 and 1 are fixed and the clients follow from 2. The list is rebuilt each round
        // because any round may add or drop connections.
        std::vector<pollfd> watched = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const auto& client : clients_)
            watched.push_back({client.first, POLLIN, 0});
        // An interrupted poll goes on with the round: all revents are still zero, so only the
        // deadlines are checked.
        if (::poll(watched.data(), watched.size(), wait_ms) < 0 && errno != EINTR)
            break;
        for (std::size_t i = 2; i < watched.size(); ++i) {
            const int socket = watched[i].fd;
            // Looked up again because an earlier Read in this round may have dropped this socket
            // as an account's older channel. Accepting waits until after the loop, so a freed
            // descriptor number cannot yet belong to a newcomer.
            const auto client = clients_.find(socket);
            if (watched[i].revents == 0 || client == clients_.end())
                continue;
            if (!Read(socket, *client->second))
                Drop(socket);
        }
        // Read before accepting, so that a member's heartbeat waiting in a
        // full channel is heard before a newcomer could take its place.
        if (watched[1].revents & POLLIN)
            Accept();
        wait_ms = CloseIdle();
    }
    CloseAll();
}

void HeartbeatServer::Accept()
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int socket =
            ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
            return;
        // Done before the newcomer is stored, so it is neither counted nor picked as the one to
        // go.
        MakeRoom(peer.sin_addr.s_addr);
        auto client = std::make_unique<Client>();
        client->address = peer.sin_addr.s_addr;
        clients_.emplace(socket, std::move(client));
    }
}

void HeartbeatServer::MakeRoom(uint32_t address)
{
    std::size_t of_address = 0;
    std::size_t strangers = 0;
    for (const auto& entry : clients_) {
        if (entry.second->Member())
            continue;
        ++strangers;
        of_address += entry.second->address == address ? 1 : 0;
    }
    // With the default limits, a fifth stranger from one address costs that address its own oldest
    // one, and only otherwise does the 1025th stranger overall push out the oldest of all. One
    // address therefore uses up its own share first.
    if (of_address >= limits_.per_address)
        Drop(OldestStranger(address));
    else if (strangers >= limits_.strangers)
        Drop(OldestStranger(0));
}

int HeartbeatServer::OldestStranger(uint32_t address) const
{
    int oldest = -1;
    Clock::time_point since = Clock::time_point::max();
    for (const auto& [socket, client] : clients_) {
        if (client->Member() || (address != 0 && client->address != address) || client->connected >= since)
            continue;
        oldest = socket;
        since = client->connected;
    }
    return oldest;
}

bool HeartbeatServer::Read(int socket, Client& client)
{
    char buffer[kReadChunk];
    // One read per round is enough: poll reports the socket again while bytes remain, and other
    // clients get their turn.
    const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0)
        return false;
    for (const std::string& text : client.stream.Take(buffer, static_cast<std::size_t>(got))) {
        int reply = 0;
        std::string token;
        // Malformed text gets no reply and does not reach Heard, so it cannot extend the
        // connection's time.
        if (!Answer(text, reply, &token))
            continue;
        // Heard may drop other connections but spares this socket, so the client reference stays
        // valid for the rest of the loop.
        Heard(socket, client, token);
        const std::string answer = "{\"reply\":" + std::to_string(reply) + "}";
        // A client that does not take its replies is let go.
        if (::send(socket, answer.data(), answer.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer.size()))
            return false;
    }
    // Checked last, so objects completed ahead of the oversized one are still answered.
    return !client.stream.Overflowed();
}

void HeartbeatServer::Heard(int socket, Client& client, const std::string& token)
{
    client.beaten = true;
    client.last_beat = Clock::now();
    // A member repeating its token skips the lookup. A stranger is looked up at every heartbeat,
    // so it becomes a member as soon as its token is known.
    if (client.Member() && token == client.token)
        return;
    const auto account = store_.AccountByToken(token);
    const std::string account_uuid = account ? account->uuid : std::string();
    // Each Beating reported for a connection is matched by one Stopped, here when the token
    // changes or in Drop when the connection ends.
    if (attendance_ && client.Member())
        attendance_->Stopped(client.account_uuid);
    client.token = token;
    client.account_uuid = account_uuid;
    if (!client.Member())
        return;
    if (attendance_)
        attendance_->Beating(account_uuid);
    // An account keeps one channel, its newest: an older one was left behind
    // by its client, or is another login's, which the newer one replaces.
    // So no account can fill the channel, whatever tokens it holds.
    std::vector<int> replaced;
    // Collected first because Drop erases from the map being walked.
    for (const auto& [other, entry] : clients_) {
        if (other != socket && entry->Member() && entry->account_uuid == account_uuid)
            replaced.push_back(other);
    }
    for (const int other : replaced)
        Drop(other);
}

int HeartbeatServer::CloseIdle()
{
    const Clock::time_point now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    std::vector<int> expired;
    for (const auto& [socket, client] : clients_) {
        // With the default limits, a client connecting at 0 s has until 10 s; if it beats at 8 s,
        // its deadline moves to 53 s.
        const Clock::time_point deadline =
            client->beaten ? client->last_beat + limits_.silence : client->connected + limits_.first_beat;
        if (deadline <= now)
            expired.push_back(socket);
        else
            next = std::min(next, deadline);
    }
    for (const int socket : expired)
        Drop(socket);
    if (next == Clock::time_point::max())
        return -1;
    // The cast rounds down, so one millisecond is added to keep poll from waking just before the
    // deadline: 1.4 ms left becomes a wait of 2.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    return static_cast<int>(std::min<int64_t>(wait, INT32_MAX));
}

void HeartbeatServer::Drop(int socket)
{
    // An unknown socket is ignored, including the -1 that OldestStranger returns when it finds
    // nobody.
    const auto found = clients_.find(socket);
    if (found == clients_.end())
        return;
    if (attendance_ && found->second->Member())
        attendance_->Stopped(found->second->account_uuid);
    ::close(socket);
    clients_.erase(found);
}

// An unknown token is still a valid heartbeat and is answered; only unreadable text returns false,
// leaving reply and token untouched.
bool HeartbeatServer::Answer(const std::string& text, int& reply, std::string* token)
{
    ClientHeartbeatRequest heartbeat;
    heartbeat.type = -1;
    if (!ReadHeartbeat(text, heartbeat)) {
        WriteRequestLog(Now() + " HEARTBEAT malformed (" + std::to_string(text.size()) + " bytes)");
        return false;
    }
    // The token stays out of the log, as in the request lines.
    const bool known = store_.AccountByToken(heartbeat.token).has_value();
    // A session a newer login of its account replaced: that client is told.
    reply = answer_elsewhere_ || store_.SessionReplaced(heartbeat.token) ? kReplyElsewhere : kReplyAlive;
    if (token)
        *token = heartbeat.token;
    WriteRequestLog(Now() + " HEARTBEAT type=" + std::to_string(heartbeat.type) +
                    " userMark=" + Printable(heartbeat.userMark) +
                    " session=" + (known ? "known" : "unknown") + " -> reply=" + std::to_string(reply));
    return true;
}

void HeartbeatServer::CloseAll()
{
    while (!clients_.empty())
        Drop(clients_.begin()->first);
}

}  // namespace velqo
