/*
 * Polls the process's own TCP sockets from a background thread and shuts down those that move too
 * few bytes for the phase they are in. Server threads report phases through HeadRead, Working and
 * Answered under the caller's "address:port"; the sockets themselves are found by walking
 * /proc/self/fd, and both sources meet in watched_, guarded by mutex_. A round merges the sockets
 * found, drops the ones gone, applies the address cap and then judges the rest. Descriptors are
 * only shut down, not closed, because they belong to the server.
 */
#include "tools/devserver/connection_warden.h"

#include "tools/devserver/request_log.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace velqo {

namespace {

struct SocketView {
    int fd;
    std::string key;
    uint32_t address;  // network order
};

struct Progress {
    uint64_t received = 0;
    uint64_t acked = 0;
    int unsent = 0;  // bytes of ours not yet acknowledged by the caller
};

std::string KeyOf(const sockaddr_in& peer)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

// The caller's end of a connection accepted on port; empty for any other
// descriptor.
std::string PeerKey(int fd, int port, uint32_t* address = nullptr)
{
    struct stat status {};
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t local_length = sizeof local;
    socklen_t peer_length = sizeof peer;
    // The local port picks out accepted connections, and getpeername drops the listening socket,
    // which shares that port but has no peer. Only IPv4 sockets pass, so others are not watched.
    if (::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length) != 0 ||
        local.sin_family != AF_INET || ntohs(local.sin_port) != port ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0)
        return std::string();
    if (address)
        *address = peer.sin_addr.s_addr;
    return KeyOf(peer);
}

// The process's connections accepted on port: the server keeps their
// descriptors to itself, so they are found among the process's own.
std::vector<SocketView> ConnectionsOn(int port)
{
    std::vector<SocketView> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return found;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor that this directory walk
        // itself holds open.
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(folder))
            continue;
        uint32_t address = 0;
        std::string key = PeerKey(static_cast<int>(fd), port, &address);
        if (!key.empty())
            found.push_back({static_cast<int>(fd), std::move(key), address});
    }
    ::closedir(folder);
    return found;
}

bool ProgressOf(int fd, Progress& progress)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    // The kernel reports how much of tcp_info it filled. One that stops short of the byte counters
    // must not be read as zero progress, so the function fails and Judge leaves the connection
    // alone. The acknowledged counter lies before the received one, so a single length check
    // covers both.
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received ||
        ::ioctl(fd, SIOCOUTQ, &progress.unsent) != 0)
        return false;
    progress.received = info.tcpi_bytes_received;
    progress.acked = info.tcpi_bytes_acked;
    return true;
}

bool IsLoopback(uint32_t address)
{
    return (ntohl(address) >> 24) == 127;
}

}  // namespace

struct ConnectionWarden::Watched {
    // Stays -1 while the server has reported the connection but no look has found its socket yet.
    int fd = -1;
    uint32_t address = 0;
    bool seen = false;
    bool shut = false;
    Phase phase = Phase::kWaiting;
    Clock::time_point first_seen = Clock::now();
    Clock::time_point phase_since = first_seen;
    Clock::time_point last_send = first_seen;
    // The counter the phase judges (bytes received, or bytes of the reply
    // acknowledged) at the start of the current window.
    bool window_fresh = true;
    Clock::time_point window_start;
    uint64_t window_bytes = 0;
    uint64_t last_acked = 0;
};

ConnectionWarden::ConnectionWarden() : ConnectionWarden(Limits{}) {}

ConnectionWarden::ConnectionWarden(Limits limits) : limits_(limits) {}

ConnectionWarden::~ConnectionWarden()
{
    Stop();
}

void ConnectionWarden::Start(int port)
{
    // A second Start while the thread runs changes nothing, not even the port.
    if (thread_.joinable())
        return;
    port_ = port;
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
}

void ConnectionWarden::Stop()
{
    if (!thread_.joinable())
        return;
    {
        // Setting the flag under the mutex keeps Run from missing the wake-up between testing the
        // flag and going to sleep. The lock must be released before the join, since Run needs it
        // to finish.
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ConnectionWarden::HeadRead(const std::string& address, int port)
{
    Enter(address + ":" + std::to_string(port), Phase::kBody);
}

void ConnectionWarden::Working(const std::string& address, int port)
{
    Enter(address + ":" + std::to_string(port), Phase::kWork);
}

void ConnectionWarden::Answered(const std::string& address, int port)
{
    Enter(address + ":" + std::to_string(port), Phase::kWaiting);
}

void ConnectionWarden::Enter(const std::string& key, Phase phase)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Watched& watched = watched_[key];
    watched.phase = phase;
    watched.phase_since = watched.last_send = Clock::now();
    // The next look takes a new starting count, so bytes moved in the previous phase do not count
    // for this one.
    watched.window_fresh = true;
}

void ConnectionWarden::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // Look locks the same non-recursive mutex, so holding it here would deadlock.
        lock.unlock();
        Look();
        lock.lock();
        wake_.wait_for(lock, limits_.tick, [this] { return stopping_; });
    }
}

void ConnectionWarden::Look()
{
    const std::vector<SocketView> found = ConnectionsOn(port_);
    std::lock_guard<std::mutex> guard(mutex_);
    const Clock::time_point now = Clock::now();
    for (auto& entry : watched_)
        entry.second.seen = false;
    for (const SocketView& view : found) {
        Watched& watched = watched_[view.key];
        // The same key on another descriptor is taken as a new connection, which may be shut in
        // its turn.
        if (watched.fd != view.fd)
            watched.shut = false;
        watched.fd = view.fd;
        watched.address = view.address;
        watched.seen = true;
    }
    // A connection told of by the server before a look found it is kept a
    // moment; one that is gone is forgotten.
    for (auto it = watched_.begin(); it != watched_.end();) {
        const bool unseen_long = it->second.fd < 0 && now - it->second.phase_since > std::chrono::seconds(1);
        if ((!it->second.seen && it->second.fd >= 0) || unseen_long)
            it = watched_.erase(it);
        else
            ++it;
    }
    CapAddresses();
    for (auto& [key, watched] : watched_) {
        if (watched.seen && !watched.shut)
            Judge(key, watched, now);
    }
}

void ConnectionWarden::CapAddresses()
{
    std::map<uint32_t, std::vector<std::pair<Clock::time_point, std::string>>> by_address;
    for (const auto& [key, watched] : watched_) {
        if (watched.seen && !watched.shut && !IsLoopback(watched.address))
            by_address[watched.address].emplace_back(watched.first_seen, key);
    }
    for (auto& [address, connections] : by_address) {
        if (connections.size() <= limits_.per_address)
            continue;
        // Oldest first, so the surplus is at the end: with a limit of 16 and 18 connections, the
        // ones at 16 and 17 are shut.
        std::sort(connections.begin(), connections.end());
        for (std::size_t i = limits_.per_address; i < connections.size(); ++i)
            ShutDown(connections[i].second, watched_[connections[i].second]);
    }
}

void ConnectionWarden::Judge(const std::string& key, Watched& watched, Clock::time_point now)
{
    Progress progress;
    if (watched.phase == Phase::kWork || !ProgressOf(watched.fd, progress))
        return;
    // Answered sets kWaiting while reply bytes may still be queued. Until the caller has
    // acknowledged them, the connection is judged by throughput and not by the time limit for a
    // request head.
    const bool sending = watched.phase == Phase::kWaiting && progress.unsent > 0;
    if (watched.phase == Phase::kWaiting && !sending) {
        // Waiting for a request head: only our own reply going out counts.
        if (progress.acked != watched.last_acked)
            watched.last_send = now;
        watched.last_acked = progress.acked;
        watched.window_fresh = true;
        // Time runs from the later of the phase change and the last reply progress, so a long
        // download does not use up the time for the next request.
        if (now - std::max(watched.phase_since, watched.last_send) >= limits_.head_time)
            ShutDown(key, watched);
        return;
    }
    // A body coming in, or a reply going out: bytes every window.
    const uint64_t counter = sending ? progress.acked : progress.received;
    watched.last_acked = progress.acked;
    if (sending)
        watched.last_send = now;
    if (watched.window_fresh) {
        watched.window_fresh = false;
        watched.window_start = now;
        watched.window_bytes = counter;
        return;
    }
    if (now - watched.window_start < limits_.window)
        return;
    // With the default limits, a counter that goes from 5000 to 14000 in a window of 10 seconds
    // has gained 9000 bytes, under the 10240 required, and the connection is shut.
    if (counter - watched.window_bytes < limits_.min_bytes) {
        ShutDown(key, watched);
        return;
    }
    watched.window_start = now;
    watched.window_bytes = counter;
}

void ConnectionWarden::ShutDown(const std::string& key, Watched& watched)
{
    // The descriptor may have been closed and taken again since the look.
    if (watched.fd < 0 || PeerKey(watched.fd, port_) != key)
        return;
    ::shutdown(watched.fd, SHUT_RDWR);
    watched.shut = true;
    WriteRequestLog("slow or surplus connection from " + key + " closed");
}

}  // namespace velqo
