#pragma once

// The backend's heartbeat channel on loopback: clients connect over plain
// TCP and write compact JSON heartbeats {"type":N,"userMark":"…","token":"…"}
// back to back; each heartbeat is answered with {"reply":1}, or with
// {"reply":3} ("the account has logged in elsewhere") while the switch is
// on. One log line per heartbeat on standard error.

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace velqo {

class DevStore;
class HeartbeatStream;

inline constexpr int kHeartbeatDefaultPort = 30000;

class HeartbeatServer {
public:
    static constexpr int kReplyAlive = 1;
    static constexpr int kReplyElsewhere = 3;
    // Connections beyond this are closed as they come.
    static constexpr std::size_t kMaxClients = 64;

    HeartbeatServer(DevStore& store, bool answer_elsewhere);
    ~HeartbeatServer();
    HeartbeatServer(const HeartbeatServer&) = delete;
    HeartbeatServer& operator=(const HeartbeatServer&) = delete;

    // Binds to a loopback address (127.0.0.1 unless given); port 0 picks a
    // free one. Returns the bound port, or -1.
    int Bind(int port, const std::string& host = "127.0.0.1");
    // Serves on a thread of its own until Stop.
    bool Start();
    void Stop();

    // The reply a heartbeat text gets; false when it is no heartbeat. The
    // log line is written either way.
    bool Answer(const std::string& text, int& reply);

private:
    struct Client;

    void Serve();
    void Accept();
    // False when the client is done with (closed, overflowing, not reading).
    bool Read(int socket, Client& client);
    void CloseAll();

    DevStore& store_;
    const bool answer_elsewhere_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::map<int, std::unique_ptr<Client>> clients_;
    std::thread thread_;
};

}  // namespace velqo
