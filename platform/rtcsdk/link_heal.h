#pragma once

#include <chrono>

namespace velqo::rtcsdk {

// When a media link that is not up is started again. A member back from a
// sleep or a lost connection may still hold the link to before, and the
// one message that asks it to start again may be lost while its signalling
// comes back: asked once, the link stayed down for the rest of the lesson.
// So a link down is started again (the offerer restarts it, the other asks
// it to) a few seconds after it opened or went down, and again while it
// stays down, less often each time, so that a way that connects slowly is
// not cut off again and again before it could.
class LinkHeal {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kFirstWait{3};
    static constexpr std::chrono::seconds kLongestWait{24};

    explicit LinkHeal(Clock::time_point opened) : next_(opened + kFirstWait) {}
    // Whether a link, connected or not at now, is to be started again now.
    bool Due(bool connected, Clock::time_point now);
    // The link started again at now, whoever asked: a new try to wait for.
    void Restarted(Clock::time_point now) { next_ = now + wait_; }

private:
    Clock::time_point next_;
    Clock::duration wait_ = kFirstWait;
    int tries_ = 0;
};

}  // namespace velqo::rtcsdk
