/*
 * Sends debug messages either to one process-wide handler or, as UTF-8 lines, to standard error.
 * The handler sits behind a mutex and is swapped as a whole. A capture object installs a handler
 * that appends to its own shared list, and puts the former handler back when it is destroyed.
 */
#include "platform/wmi/debug_output.h"

#include <cstdio>
#include <mutex>

namespace velqo {
namespace wmi {

namespace {

std::mutex g_mutex;
DebugOutputHandler g_handler;

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        // Surrogates and values above the Unicode range have no valid UTF-8 form, so U+FFFD
        // replaces them.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

void WriteDebugOutput(const std::wstring& message)
{
    // The handler is copied under the lock and called outside it, so it may itself write output or
    // replace the handler without deadlocking.
    DebugOutputHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
    }
    if (handler) {
        handler(message);
        return;
    }
    std::string line = ToUtf8(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

DebugOutputHandler SetDebugOutputHandler(DebugOutputHandler handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(g_handler, handler);
    return handler;
}

struct ScopedDebugOutputCapture::State {
    mutable std::mutex mutex;
    std::vector<std::wstring> messages;
};

ScopedDebugOutputCapture::ScopedDebugOutputCapture() : state_(std::make_shared<State>())
{
    // The lambda holds the state, not this, so a handler copy still running on another thread
    // outlives the capture.
    std::shared_ptr<State> state = state_;
    previous_ = SetDebugOutputHandler([state](const std::wstring& message) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->messages.push_back(message);
    });
}

ScopedDebugOutputCapture::~ScopedDebugOutputCapture()
{
    // Nested captures must end in reverse order, or an ended one's handler would be reinstalled.
    SetDebugOutputHandler(previous_);
}

std::vector<std::wstring> ScopedDebugOutputCapture::Messages() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->messages;
}

}  // namespace wmi
}  // namespace velqo
