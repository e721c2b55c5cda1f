#pragma once

#include "platform/sigsdk/event_loop.h"

#include <atomic>
#include <cstdint>

namespace velqo::sigsdk {

// Hands a broker link's reports from its network thread to an event loop,
// the one way both engines do it: in order, through PostWaiting, so a
// broker faster than the loop waits in the connection rather than here.
// Stopping or restarting a link's client joins its thread: the owner calls
// Abandon first, and a report still waiting for room is dropped (as what
// the client still had queued goes with it) instead of holding the stop up.
class ReportHandOver {
public:
    explicit ReportHandOver(EventLoop* loop) : loop_(loop) {}
    ReportHandOver(const ReportHandOver&) = delete;
    ReportHandOver& operator=(const ReportHandOver&) = delete;

    // False when the report was dropped (the loop stopped, or Abandon).
    bool Post(EventLoop::Task task);
    // Runs task on the calling thread at once when the loop is idle
    // (EventLoop::RunOrPost): only for handling that never stops a link.
    bool RunOrPost(EventLoop::Task task);
    // The reports waiting for room now give up.
    void Abandon();

private:
    EventLoop::GiveUp GiveUp() const;

    EventLoop* loop_;
    std::atomic<uint64_t> generation_{0};
};

}  // namespace velqo::sigsdk
