#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace wmi {

// The debugger-output channel: one line per message on standard error,
// unless a handler has been installed.
void WriteDebugOutput(const std::wstring& message);

using DebugOutputHandler = std::function<void(const std::wstring&)>;

// Replaces the channel's handler (an empty one restores standard error);
// returns the previous handler.
DebugOutputHandler SetDebugOutputHandler(DebugOutputHandler handler);

// Collects every debug message while it lives (tests read what was written).
class ScopedDebugOutputCapture {
public:
    ScopedDebugOutputCapture();
    ~ScopedDebugOutputCapture();
    ScopedDebugOutputCapture(const ScopedDebugOutputCapture&) = delete;
    ScopedDebugOutputCapture& operator=(const ScopedDebugOutputCapture&) = delete;

    std::vector<std::wstring> Messages() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    DebugOutputHandler previous_;
};

}  // namespace wmi
}  // namespace velqo
