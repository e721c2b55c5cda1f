#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace velqo::test {

// A loopback TCP relay in front of a server, for links that fail the way
// home networks make them fail: silently. Cut, it drops what passes either
// way (or only the server's answers, when deaf) without closing anything,
// as a half-open link does; the connections stay open on both sides until
// their keep-alive gives up. Mend lets traffic through again.
class LinkCutter {
public:
    enum class Mode { kPass, kDeaf, kCut };

    explicit LinkCutter(int server_port);
    ~LinkCutter();
    LinkCutter(const LinkCutter&) = delete;
    LinkCutter& operator=(const LinkCutter&) = delete;

    // The port clients connect to instead of the server's; 0 when no relay
    // could be made.
    int Port() const { return port_; }
    void SetMode(Mode mode) { mode_ = mode; }
    // Connections accepted so far.
    int Accepted() const { return accepted_; }

private:
    void Run();
    void Accept();

    int server_port_;
    int listener_ = -1;
    int wake_ = -1;
    int port_ = 0;
    std::atomic<Mode> mode_{Mode::kPass};
    std::atomic<int> accepted_{0};
    // (client side, server side) of each connection, on the relay's thread.
    std::vector<std::pair<int, int>> pairs_;
    std::thread thread_;
};

}  // namespace velqo::test
