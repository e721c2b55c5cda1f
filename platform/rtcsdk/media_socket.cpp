/*
 * Sends and receives datagrams on one UDP socket, with a thread of its own for reading. Open binds
 * the socket and starts Run, which waits on the socket and on an eventfd and hands each datagram
 * to the handler; Close writes to the eventfd, joins the thread and only then closes the
 * descriptors. Sends come from other threads under a shared lock, which Close takes exclusively.
 * The static functions need no open socket: they turn host names into numeric addresses and find
 * the local address used to reach a host.
 */
#include "platform/rtcsdk/media_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace velqo::rtcsdk {

namespace {

// Larger than any datagram a media packet fits in.
constexpr size_t kBufferSize = 65536;
// Datagrams read by one call: a video frame's burst of packets takes few.
constexpr unsigned kBatch = 8;

// Takes numeric addresses only, never names, so it does not wait for a lookup. Port 0 passes: Open
// uses it to let the system choose.
bool ToAddress(const MediaEndpoint& endpoint, sockaddr_storage* address, socklen_t* length)
{
    // Fields not set below, such as an IPv6 scope, stay zero.
    std::memset(address, 0, sizeof(*address));
    auto* v4 = reinterpret_cast<sockaddr_in*>(address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(address);
    if (endpoint.port < 0 || endpoint.port > 65535)
        return false;
    if (inet_pton(AF_INET, endpoint.host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(endpoint.port));
        *length = sizeof(sockaddr_in);
        return true;
    }
    if (inet_pton(AF_INET6, endpoint.host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(endpoint.port));
        *length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

MediaEndpoint FromAddress(const sockaddr_storage& address)
{
    // Room for the longest address of either family; any other family leaves the host empty and
    // the port at its default.
    char text[INET6_ADDRSTRLEN] = {};
    MediaEndpoint endpoint;
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof(text));
        endpoint.port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof(text));
        endpoint.port = ntohs(v6.sin6_port);
    }
    endpoint.host = text;
    return endpoint;
}

// The sender of the datagram read before, in both forms: a call's packets
// come from few addresses, and turning one into text for each packet cost
// more than the rest of its way to its receiver.
class SenderCache {
public:
    // The reference is to the one cached endpoint, which the next call with another sender
    // overwrites, so the handler must copy what it keeps. Senders that take turns are converted
    // each time.
    const MediaEndpoint& Of(const sockaddr_storage& address, socklen_t length)
    {
        // length_ starts at 0, so the first sender never matches the empty cache.
        if (length != length_ || std::memcmp(&address, &address_, length) != 0) {
            std::memcpy(&address_, &address, length);
            length_ = length;
            endpoint_ = FromAddress(address);
        }
        return endpoint_;
    }

private:
    sockaddr_storage address_{};
    socklen_t length_ = 0;
    MediaEndpoint endpoint_;
};

// Reads errno, so it is called before anything else can change it.
std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

MediaSocket::~MediaSocket()
{
    Close();
}

bool MediaSocket::Open(const std::string& host, int port, PacketHandler handler, std::string* error)
{
    Close();
    sockaddr_storage address;
    socklen_t length = 0;
    if (!ToAddress({host, port}, &address, &length)) {
        *error = "not a numeric address and port: " + host + ":" + std::to_string(port);
        return false;
    }
    // Non-blocking, so that a send with a full buffer fails at once instead of holding up the
    // media thread.
    const int fd = socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The error text is made first, since close may change errno. Closes whichever of the two
    // descriptors was opened.
    const auto fail = [&](const std::string& what) {
        *error = SystemError(what.c_str());
        if (fd >= 0)
            close(fd);
        if (wake_fd >= 0)
            close(wake_fd);
        return false;
    };
    if (fd < 0 || wake_fd < 0)
        return fail("no socket");
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0)
        return fail("cannot bind " + host + ":" + std::to_string(port));
    sockaddr_storage bound;
    socklen_t bound_length = sizeof(bound);
    // Asks for the address really bound: after a request for port 0, Local() gives the port the
    // system chose.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &bound_length);
    {
        std::unique_lock<std::shared_mutex> lock(fd_mutex_);
        fd_ = fd;
        wake_fd_ = wake_fd;
        local_ = FromAddress(bound);
    }
    // Set before the thread starts, because Run reads it without a lock.
    handler_ = std::move(handler);
    // The descriptors go in by value, so Run needs neither fd_ nor its lock.
    thread_ = std::thread([this, fd, wake_fd] { Run(fd, wake_fd); });
    return true;
}

void MediaSocket::Close()
{
    // Must not run on the handler's own thread, which would then join itself. The join comes
    // before the lock because a handler may be sending: it needs the shared lock to finish.
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // Makes the eventfd readable, which ends the endless poll in Run.
        [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof(one));
        thread_.join();
    }
    // A send on another thread finishes before the descriptor is given
    // back; later ones find none.
    std::unique_lock<std::shared_mutex> lock(fd_mutex_);
    if (fd_ >= 0)
        close(fd_);
    if (wake_fd_ >= 0)
        close(wake_fd_);
    // With these reset a second Close does nothing, so the destructor may follow an explicit one.
    fd_ = -1;
    wake_fd_ = -1;
    local_ = MediaEndpoint();
    lock.unlock();
    // After the join nobody calls it; this frees what it captured.
    handler_ = nullptr;
}

bool MediaSocket::IsOpen() const
{
    std::shared_lock<std::shared_mutex> lock(fd_mutex_);
    return fd_ >= 0;
}

MediaEndpoint MediaSocket::Local() const
{
    std::shared_lock<std::shared_mutex> lock(fd_mutex_);
    return local_;
}

bool MediaSocket::SendTo(const MediaEndpoint& to, const uint8_t* data, size_t size)
{
    // Converts the text for each packet; a caller that sends often keeps a Destination instead.
    return SendTo(DestinationOf(to), data, size);
}

MediaSocket::Destination MediaSocket::DestinationOf(const MediaEndpoint& to)
{
    Destination destination;
    // Length 0 marks an address that could not be read, and SendTo refuses it without a system
    // call.
    if (!ToAddress(to, &destination.address, &destination.length))
        destination.length = 0;
    return destination;
}

bool MediaSocket::SendTo(const Destination& to, const uint8_t* data, size_t size)
{
    if (to.length == 0)
        return false;
    // Shared, so sends on several threads do not wait for each other, and held through sendto, so
    // the descriptor cannot be closed and its number reused meanwhile.
    std::shared_lock<std::shared_mutex> lock(fd_mutex_);
    if (fd_ < 0)
        return false;
    // False also when the send buffer is full; the packet is then not tried again.
    return sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to.address), to.length) ==
           static_cast<ssize_t>(size);
}

void MediaSocket::Run(int fd, int wake_fd)
{
    pthread_setname_np(pthread_self(), "media in");
    // Not cleared: the system writes only the pages a datagram needs.
    const std::unique_ptr<uint8_t[]> buffers(new uint8_t[kBatch * kBufferSize]);
    sockaddr_storage from[kBatch];
    iovec parts[kBatch];
    mmsghdr messages[kBatch];
    // Polled without a time limit, so the thread sleeps while nothing comes.
    pollfd waits[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    SenderCache senders;
    for (;;) {
        // A signal is no reason to stop: the read below then finds nothing and the loop waits
        // again.
        if (poll(waits, 2, -1) < 0 && errno != EINTR)
            return;
        // Looked at before the socket, so on closing, datagrams still waiting are left unread.
        if (waits[1].revents)
            return;
        // One call takes all that waits, up to a batch, and finds the
        // socket drained on the way: a lone audio packet costs no second
        // call that reads nothing. Below zero: nothing was there (or an
        // ICMP error for an earlier send).
        int got = 0;
        do {
            // Filled in anew each round, because recvmmsg overwrites the name length with that of
            // the actual sender.
            for (unsigned i = 0; i < kBatch; ++i) {
                parts[i] = {buffers.get() + i * kBufferSize, kBufferSize};
                messages[i] = {};
                messages[i].msg_hdr.msg_name = &from[i];
                messages[i].msg_hdr.msg_namelen = sizeof(from[i]);
                messages[i].msg_hdr.msg_iov = &parts[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            // With 11 datagrams waiting, the first round gets 8 and the second 3, which ends the
            // inner loop. An error gives -1, so no handler runs and poll waits again.
            got = recvmmsg(fd, messages, kBatch, MSG_DONTWAIT, nullptr);
            // The bytes are the handler's only during the call: the next round reads over them.
            for (int i = 0; i < got; ++i)
                handler_(senders.Of(from[i], messages[i].msg_hdr.msg_namelen),
                         buffers.get() + i * kBufferSize, messages[i].msg_len);
        } while (got == static_cast<int>(kBatch));
    }
}

bool MediaSocket::IsNumericHost(const std::string& host)
{
    sockaddr_storage address;
    socklen_t length = 0;
    // Port 0 is in range, so only the host's text decides.
    return ToAddress({host, 0}, &address, &length);
}

std::string MediaSocket::NumericHost(const std::string& host)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Waits for the resolver when host is a name, so it does not belong on a media thread.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::string();
    sockaddr_storage address{};
    // Only the first address found is used, copied before the list is freed.
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    return FromAddress(address).host;
}

std::string MediaSocket::RouteTowards(const std::string& host, int port)
{
    sockaddr_storage address;
    socklen_t length = 0;
    // A host that cannot be resolved ends here too, since NumericHost then gives no address to
    // read.
    if (!ToAddress({NumericHost(host), port}, &address, &length))
        return std::string();
    const int fd = socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::string();
    std::string local;
    // Connecting a datagram socket only picks the route.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        // The connected socket now has the local address the system would send from.
        sockaddr_storage bound;
        socklen_t bound_length = sizeof(bound);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &bound_length) == 0)
            local = FromAddress(bound).host;
    }
    // Reached whether or not the connect worked; local is still empty if it did not.
    close(fd);
    return local;
}

}  // namespace velqo::rtcsdk
