#pragma once

#include <functional>

namespace velqo::test {

// Polls done, processing the calling thread's events, until it holds or the
// time runs out; returns the last answer.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000);

// Processes the calling thread's events for ms milliseconds.
void Settle(int ms);

}  // namespace velqo::test
