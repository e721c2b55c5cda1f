/*
 * Listens to the kernel's netlink reports on a thread of its own and calls back when a global
 * address or a default route changes. Start opens the socket and an eventfd and hands both to Run,
 * which sleeps in poll on the two. IsChange judges each message by itself. Stop writes to the
 * eventfd to end Run, joins the thread and only then closes the descriptors.
 */
#include "platform/sigsdk/address_watch.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace velqo::sigsdk {

AddressWatch::~AddressWatch()
{
    Stop();
}

bool AddressWatch::Start(Changed changed)
{
    // A second Start keeps the running watch and its first callback; the new one is dropped.
    if (thread_.joinable())
        return true;
    socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (socket_ < 0)
        return false;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    // A port of its own, never the process id, which the kernel would hand
    // the first socket and another watcher of the process (the web engine's)
    // binds to by name.
    static std::atomic<uint32_t> next_port{1};
    bool bound = false;
    for (int attempt = 0; wake_ >= 0 && !bound && attempt < 16; ++attempt) {
        // The top bit, the process id and a counter's low byte make the port: process 1000 and
        // counter 1 give 0x8003E801. A port already taken fails the bind, and the next attempt
        // tries the next counter value.
        local.nl_pid = 0x80000000u | (static_cast<uint32_t>(::getpid()) << 8) | (next_port++ & 0xFFu);
        bound = ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }
    if (!bound) {
        // Stop also cleans up a half-made start: with no thread to join, it closes whichever
        // descriptors were opened.
        Stop();
        return false;
    }
    // Set before the thread starts, since Run reads it without a lock.
    changed_ = std::move(changed);
    thread_ = std::thread([this] { Run(); });
    return true;
}

// Not to be called from the callback: the thread would then be joining itself.
void AddressWatch::Stop()
{
    if (thread_.joinable()) {
        const uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
        // Joined before the closes, because Run still uses both descriptors until it returns.
        thread_.join();
    }
    if (socket_ >= 0)
        ::close(socket_);
    if (wake_ >= 0)
        ::close(wake_);
    socket_ = wake_ = -1;
}

bool AddressWatch::IsChange(const void* message, unsigned size)
{
    if (size < sizeof(nlmsghdr))
        return false;
    const auto* header = static_cast<const nlmsghdr*>(message);
    if (header->nlmsg_len < sizeof(nlmsghdr) || header->nlmsg_len > size)
        return false;
    // nlmsg_len counts the header too, so only the rest is left for the body, whose size is
    // checked before its fields are read.
    const unsigned body = header->nlmsg_len - NLMSG_HDRLEN;
    switch (header->nlmsg_type) {
        case RTM_NEWADDR:
        case RTM_DELADDR: {
            if (body < sizeof(ifaddrmsg))
                return false;
            const auto* address = static_cast<const ifaddrmsg*>(NLMSG_DATA(header));
            return address->ifa_scope == RT_SCOPE_UNIVERSE;
        }
        case RTM_NEWROUTE:
        case RTM_DELROUTE: {
            if (body < sizeof(rtmsg))
                return false;
            const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(header));
            // A destination length of 0 marks a default route; a route to a /24 network has 24 and
            // is passed over.
            return route->rtm_dst_len == 0 && route->rtm_table == RT_TABLE_MAIN &&
                   route->rtm_type == RTN_UNICAST;
        }
        default:
            return false;
    }
}

void AddressWatch::Run()
{
    alignas(nlmsghdr) char buffer[16384];
    pollfd waits[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
        if (::poll(waits, 2, -1) < 0)
            continue;
        // Looked at before the socket, so a stop wins over reports that are still waiting.
        if (waits[1].revents)
            return;
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0)
            continue;
        bool changed = false;
        size_t at = 0;
        // One read can bring several messages. The walk ends at the first change, so a read leads
        // to at most one callback.
        while (!changed && at + sizeof(nlmsghdr) <= static_cast<size_t>(got)) {
            const auto* header = reinterpret_cast<const nlmsghdr*>(buffer + at);
            // A length shorter than the header could keep the walk from moving on, and one past
            // the data would have it read stale bytes.
            if (header->nlmsg_len < sizeof(nlmsghdr) || at + header->nlmsg_len > static_cast<size_t>(got))
                break;
            changed = IsChange(header, header->nlmsg_len);
            // Messages start at multiples of four: after one of 30 bytes the next begins 32
            // further on.
            at += NLMSG_ALIGN(header->nlmsg_len);
        }
        if (changed)
            changed_();
    }
}

}  // namespace velqo::sigsdk
