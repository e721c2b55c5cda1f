#pragma once

#include "platform/sigsdk/event_loop.h"

#include <atomic>
#include <functional>

namespace velqo::sigsdk {

// Hands a broker link's reports from its network thread to an event loop,
// the one way both engines do it: in order, through PostWaiting, so a
// broker faster than the loop waits in the connection rather than here.
// Stopping or restarting a link's client joins its thread, so the owner
// does it through WhileStopping: meanwhile a report that waits for room is
// dropped (as what the client still had queued goes with it) instead of
// holding the stop up.
class ReportHandOver {
public:
    explicit ReportHandOver(EventLoop* loop) : loop_(loop) {}
    ReportHandOver(const ReportHandOver&) = delete;
    ReportHandOver& operator=(const ReportHandOver&) = delete;

    // False when the report was dropped (the loop stopped, or a stop).
    bool Post(EventLoop::Task task);
    // Runs task on the calling thread at once when the loop is idle
    // (EventLoop::RunOrPost): only for handling that never stops a link.
    bool RunOrPost(EventLoop::Task task);
    // Runs stop, a stop or restart of the link's client, on the owner's
    // thread; the reports waiting for room give up until it returns.
    void WhileStopping(const std::function<void()>& stop);

private:
    EventLoop::GiveUp GiveUp() const;

    EventLoop* loop_;
    std::atomic<int> stopping_{0};
};

}  // namespace velqo::sigsdk
