#pragma once

// The backend's heartbeat channel on loopback: clients connect over plain
// TCP and write compact JSON heartbeats {"type":N,"userMark":"…","token":"…"}
// back to back; each heartbeat is answered with {"reply":1}, or with
// {"reply":3} ("the account has logged in elsewhere") while the switch is
// on. One log line per heartbeat on standard error.
//
// Idle sockets shut out nobody: a connection whose first heartbeat does not
// come soon, or that falls silent for far longer than the clients' 15 s
// interval, is closed; one address holds only a few connections that carry
// no member's session; and when the channel is full, the oldest of those
// makes room, so a member's heartbeat is always served. An account holds
// one connection, its newest, so members fill the channel with one
// connection each at most, and no account's connections push out another's.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace velqo {

class DevStore;
class HeartbeatStream;
class LessonAttendance;

struct HeartbeatLimits {
    // From connecting to the first heartbeat.
    std::chrono::milliseconds first_beat{std::chrono::seconds(10)};
    // Between two heartbeats (clients send one every 15 s).
    std::chrono::milliseconds silence{std::chrono::seconds(45)};
    // Connections of one address without a member's session.
    std::size_t per_address = 4;
    // Connections without a member's session (not yet beating, or beating
    // with no session); beyond this a new one takes the place of the
    // oldest. Members are not counted: each account holds one connection.
    std::size_t strangers = 1024;
};

inline constexpr int kHeartbeatDefaultPort = 30000;

class HeartbeatServer {
public:
    static constexpr int kReplyAlive = 1;
    static constexpr int kReplyElsewhere = 3;

    // attendance (may be null) learns which accounts keep the channel.
    HeartbeatServer(DevStore& store, bool answer_elsewhere, LessonAttendance* attendance = nullptr,
                    HeartbeatLimits limits = {});
    ~HeartbeatServer();
    HeartbeatServer(const HeartbeatServer&) = delete;
    HeartbeatServer& operator=(const HeartbeatServer&) = delete;

    // Binds to a loopback address (127.0.0.1 unless given); port 0 picks a
    // free one. Returns the bound port, or -1.
    int Bind(int port, const std::string& host = "127.0.0.1");
    // Serves on a thread of its own until Stop.
    bool Start();
    void Stop();

    // The reply a heartbeat text gets (and the session token it carries);
    // false when it is no heartbeat. The log line is written either way.
    bool Answer(const std::string& text, int& reply, std::string* token = nullptr);

private:
    struct Client;

    void Serve();
    void Accept();
    // Makes room for a connection from address: one of its strangers, or
    // the oldest stranger of all, goes when there are too many.
    void MakeRoom(uint32_t address);
    // False when the client is done with (closed, overflowing, not reading).
    bool Read(int socket, Client& client);
    // A heartbeat came: its session decides whether the client is a member.
    void Heard(int socket, Client& client, const std::string& token);
    // Closes the connections whose time is up; how long until the next one's.
    int CloseIdle();
    // The oldest connection without a member's session (of address, or of
    // any address when it is 0); -1 for none.
    int OldestStranger(uint32_t address) const;
    void Drop(int socket);
    void CloseAll();

    DevStore& store_;
    const bool answer_elsewhere_;
    LessonAttendance* const attendance_;
    const HeartbeatLimits limits_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::map<int, std::unique_ptr<Client>> clients_;
    std::thread thread_;
};

}  // namespace velqo
