/*
 * Times a TCP connection to a host at a steady interval on a thread of its own and reports the
 * time as a quality grade. Run waits on wake_, calls Measure without the lock and hands the result
 * to the handler; the destructor sets stopping_, wakes the thread and joins it.
 */
#include "platform/rtcsdk/lastmile_probe.h"

#include "platform/rtcsdk/rtc_errors.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace velqo::rtcsdk {

namespace {

// Each bound belongs to the worse grade: 29 ms is excellent, 30 ms is good, and 300 ms or more is
// very bad.
int QualityOf(std::chrono::milliseconds connect_time)
{
    using std::chrono::milliseconds;
    if (connect_time < milliseconds(30))
        return kQualityExcellent;
    if (connect_time < milliseconds(80))
        return kQualityGood;
    if (connect_time < milliseconds(150))
        return kQualityPoor;
    if (connect_time < milliseconds(300))
        return kQualityBad;
    return kQualityVeryBad;
}

// Connects without blocking past the time-out; true once connected.
bool ConnectWithin(const addrinfo* address, std::chrono::milliseconds timeout)
{
    const int fd =
        socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
    if (fd < 0)
        return false;
    bool connected = connect(fd, address->ai_addr, address->ai_addrlen) == 0;
    // A non-blocking connect normally returns at once with EINPROGRESS, and poll then waits for
    // the outcome.
    if (!connected && errno == EINPROGRESS) {
        pollfd entry{fd, POLLOUT, 0};
        if (poll(&entry, 1, static_cast<int>(timeout.count())) == 1) {
            int error = 0;
            socklen_t size = sizeof(error);
            // The socket turns writable after a refused connection as well, so SO_ERROR decides
            // whether it was made.
            connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
    }
    close(fd);
    return connected;
}

}  // namespace

LastmileProbe::LastmileProbe(std::string host, int port, std::chrono::milliseconds interval,
                             QualityHandler on_quality)
    : host_(std::move(host)), port_(port), interval_(interval), on_quality_(std::move(on_quality))
{
    // Started in the body, when the members that Run reads have been initialised.
    thread_ = std::thread([this] { Run(); });
}

LastmileProbe::~LastmileProbe()
{
    {
        // Set under the lock, so the change cannot fall between Run's test of stopping_ and its
        // wait and be missed.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

int LastmileProbe::Measure(const std::string& host, int port, std::chrono::milliseconds timeout)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return kQualityDown;
    // The clock starts after the name lookup, so only the connection to the first address found is
    // graded.
    const auto start = std::chrono::steady_clock::now();
    const bool connected = ConnectWithin(found, timeout);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    freeaddrinfo(found);
    return connected ? QualityOf(took) : kQualityDown;
}

void LastmileProbe::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The first report comes after one interval, as later ones do.
    while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
        // Measure may block, and the destructor needs the lock meanwhile to set stopping_.
        lock.unlock();
        const int quality = Measure(host_, port_, std::chrono::milliseconds(1000));
        lock.lock();
        // A stop during the measurement discards its result. The handler runs with mutex_ held, so
        // the destructor waits for it and the handler must not destroy the probe.
        if (stopping_)
            break;
        on_quality_(quality);
    }
}

}  // namespace velqo::rtcsdk
