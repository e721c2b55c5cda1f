// Joins the pieces of long classroom messages again. Pieces are kept per
// sender account and message id, joined in serial order once every serial
// up to the last is there, and only when the joined length is the announced
// total. What a peer can make it hold is bounded: the size of one message,
// the pieces per message, the unfinished messages per sender, the bytes held
// altogether, and how long an unfinished message waits.
#pragma once

#include "mirolan/classroom/wire/message_pieces.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace velqo {

class FragmentReassembler {
public:
    struct Limits {
        // The longest message taken: far above a board state of many
        // strokes, far below what would hurt.
        int32_t max_message_bytes = 4 << 20;
        // Pieces of at most kPieceLimit bytes cut at character boundaries.
        int32_t max_pieces = 2048;
        int max_pending_per_sender = 4;
        size_t max_pending_bytes = 16u << 20;
        int64_t expiry_ms = 60000;
    };

    FragmentReassembler() = default;
    explicit FragmentReassembler(const Limits& limits) : limits_(limits) {}

    // Takes one piece from sender at now_ms (a monotonic clock); returns the
    // joined text when this piece completes its message.
    std::optional<std::string> Add(uint32_t sender, const MessageFragment& piece, int64_t now_ms);

    // Unfinished messages and the bytes they hold (with a per-piece
    // overhead, so empty pieces count too).
    size_t PendingMessages() const { return pending_.size(); }
    size_t PendingBytes() const { return pending_bytes_; }
    void Clear();

private:
    using Key = std::pair<uint32_t, int64_t>;
    struct Pending {
        int32_t total = 0;
        // Serial count once the last piece is known, else -1.
        int32_t count = -1;
        int64_t first_ms = 0;
        uint64_t order = 0;
        // Held bytes with the per-piece overhead, and text bytes alone.
        size_t bytes = 0;
        size_t data_bytes = 0;
        std::map<int32_t, std::string> pieces;
    };

    bool Acceptable(const MessageFragment& piece) const;
    void Expire(int64_t now_ms);
    void Drop(std::map<Key, Pending>::iterator at);
    void MakeRoom(uint32_t sender, size_t bytes, const Key& keep);
    std::map<Key, Pending>::iterator Oldest(std::optional<uint32_t> sender, const Key& keep);
    std::optional<std::string> JoinIfComplete(std::map<Key, Pending>::iterator at);

    Limits limits_;
    std::map<Key, Pending> pending_;
    size_t pending_bytes_ = 0;
    uint64_t next_order_ = 0;
};

}  // namespace velqo
