#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace velqo {

// Keeps slow callers from holding the HTTP server's threads. The server
// gives a connection a thread of its pool for as long as the connection
// lasts, so the warden looks at every connection of the server's port a few
// times a second and shuts down those that make no progress: a request head
// must come within head_time of the connection or of the previous reply, a
// body must come at least min_bytes per window, and a reply must go out as
// fast; a handler's own work has no limit. One address holds at most
// per_address connections (callers on this machine's loopback excepted);
// the newest beyond that are shut at once.
class ConnectionWarden {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::chrono::milliseconds head_time{std::chrono::seconds(10)};
        std::chrono::milliseconds window{std::chrono::seconds(10)};
        uint64_t min_bytes = 10 * 1024;
        std::size_t per_address = 16;
        std::chrono::milliseconds tick{std::chrono::milliseconds(100)};
    };

    ConnectionWarden();
    explicit ConnectionWarden(Limits limits);
    ~ConnectionWarden();
    ConnectionWarden(const ConnectionWarden&) = delete;
    ConnectionWarden& operator=(const ConnectionWarden&) = delete;

    // Watches the connections of the server listening on port.
    void Start(int port);
    void Stop();

    // What the server tells of one connection (the caller's address and
    // port): its request head is read; its handler has the body and works;
    // its reply is handed over for sending.
    void HeadRead(const std::string& address, int port);
    void Working(const std::string& address, int port);
    void Answered(const std::string& address, int port);

private:
    enum class Phase { kWaiting, kBody, kWork };
    struct Watched;

    void Run();
    void Look();
    void Judge(const std::string& key, Watched& watched, Clock::time_point now);
    void CapAddresses();
    void Enter(const std::string& key, Phase phase);
    void ShutDown(const std::string& key, Watched& watched);

    const Limits limits_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, Watched> watched_;  // by "address:port"
    std::thread thread_;
};

}  // namespace velqo
