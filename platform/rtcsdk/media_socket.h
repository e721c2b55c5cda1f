#pragma once

#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <string>
#include <thread>

namespace velqo::rtcsdk {

// An IP address and UDP port in their text form ("127.0.0.1", 5004), the key
// by which media packets are told apart.
struct MediaEndpoint {
    std::string host;
    int port = 0;

    bool operator==(const MediaEndpoint& other) const { return host == other.host && port == other.port; }
    bool operator<(const MediaEndpoint& other) const
    {
        return host != other.host ? host < other.host : port < other.port;
    }
};

// One UDP socket that media goes out of and comes in on, so a member's
// packets leave from the address it announced. A thread of its own reads
// the datagrams and hands each to the handler with its sender. SendTo may
// run on any thread (the pipelines' own) while another opens or closes the
// socket: a datagram goes out of this socket or not at all, never out of a
// descriptor the system has given to someone else since.
class MediaSocket {
public:
    using PacketHandler = std::function<void(const MediaEndpoint& from, const uint8_t* data, size_t size)>;

    MediaSocket() = default;
    ~MediaSocket();
    MediaSocket(const MediaSocket&) = delete;
    MediaSocket& operator=(const MediaSocket&) = delete;

    // Binds host (a numeric IPv4 or IPv6 address) and port (0: any free
    // one) and starts reading.
    bool Open(const std::string& host, int port, PacketHandler handler, std::string* error);
    // Stops the thread and closes the socket.
    void Close();
    bool IsOpen() const;
    MediaEndpoint Local() const;
    // False when the datagram could not be handed to the system.
    bool SendTo(const MediaEndpoint& to, const uint8_t* data, size_t size);

    // A destination in the system's own form, made once from its text for
    // the packets that follow (length 0: not a numeric address and port).
    struct Destination {
        sockaddr_storage address{};
        socklen_t length = 0;
    };
    static Destination DestinationOf(const MediaEndpoint& to);
    bool SendTo(const Destination& to, const uint8_t* data, size_t size);

    static bool IsNumericHost(const std::string& host);
    // The numeric address of host (a name is looked up), or empty.
    static std::string NumericHost(const std::string& host);
    // The local address this machine sends from towards host:port (no
    // packet is sent), or empty when there is no route.
    static std::string RouteTowards(const std::string& host, int port);

private:
    void Run(int fd, int wake_fd);

    // Held shared while a datagram is sent, exclusively while the
    // descriptor changes.
    mutable std::shared_mutex fd_mutex_;
    int fd_ = -1;
    int wake_fd_ = -1;
    MediaEndpoint local_;
    PacketHandler handler_;
    std::thread thread_;
};

}  // namespace velqo::rtcsdk
