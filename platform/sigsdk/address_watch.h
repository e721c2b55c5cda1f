#pragma once

#include <functional>
#include <thread>

namespace velqo::sigsdk {

// Watches the machine's addresses and default routes (the kernel's netlink
// reports, in the network the process runs in): a global address added or
// removed, or a default route changed, is a new way out, and the
// connections made over the old one may be gone without a word. Loopback
// and link-local addresses are left out: they carry no broker link.
class AddressWatch {
public:
    using Changed = std::function<void()>;

    AddressWatch() = default;
    ~AddressWatch();
    AddressWatch(const AddressWatch&) = delete;
    AddressWatch& operator=(const AddressWatch&) = delete;

    // Calls changed on the watch's own thread at each change; false when the
    // kernel's reports cannot be read (nothing is watched then).
    bool Start(Changed changed);
    // Joins the watch's thread: no call comes after it.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    // Whether one netlink message (header and body, size bytes) tells of
    // such a change.
    static bool IsChange(const void* message, unsigned size);

private:
    void Run();

    Changed changed_;
    int socket_ = -1;
    int wake_ = -1;
    std::thread thread_;
};

}  // namespace velqo::sigsdk
