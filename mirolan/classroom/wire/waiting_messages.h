// The lesson's channel messages that arrive while one is being handled: a
// box or a blocking call inside a handler runs a local event loop, and what
// comes meanwhile waits here to be handled afterwards, in order.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace velqo {

class WaitingMessages {
public:
    struct Message {
        QString channel;
        QString account;
        uint uid = 0;
        QString msg;
    };
    // A box can stay open for the length of a lesson while a teacher draws.
    struct Limits {
        size_t max_messages = 2000;
        size_t max_bytes = 16 * 1024 * 1024;
    };

    WaitingMessages();
    explicit WaitingMessages(Limits limits);

    // Past either limit the oldest board message waiting goes (a stroke, a
    // scroll position or a board size: the board then lacks that ink until
    // a board state carries the page again), or the oldest message when no
    // board message waits.
    void Push(Message message);
    bool Empty() const { return waiting_.empty(); }
    // The oldest; only when not empty.
    Message Pop();
    void Clear();
    void RemoveIf(const std::function<bool(const Message&)>& matches);

    size_t Size() const { return waiting_.size(); }
    size_t Bytes() const { return bytes_; }
    // Messages dropped at the limits since the start.
    uint64_t Dropped() const { return dropped_; }

private:
    struct Entry {
        Message message;
        size_t bytes = 0;
        // Read only when one must go: most messages are handled before.
        std::optional<bool> board;
    };
    void DropOne();

    const Limits limits_;
    std::deque<Entry> waiting_;
    size_t bytes_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace velqo
