#pragma once

// Cuts the heartbeat server's replies out of what arrives, read by read:
// each piece runs from `{"reply":` to the first closing brace after it;
// text outside pieces is skipped. The start of a reply that a read cut off
// is kept for the next read (bounded), and a character cut by a read stays
// whole.

#include <QString>
#include <QTextDecoder>

#include <memory>
#include <string>
#include <vector>

namespace velqo {

class HeartbeatReplyReader {
public:
    // An unfinished reply longer than this is dropped.
    static constexpr int kMaxPending = 4096;

    HeartbeatReplyReader();
    ~HeartbeatReplyReader();

    // The pieces this read completes, in order.
    std::vector<QString> Take(const std::string& data);
    // The reply value of a piece; false (with a debug line) when it is no
    // JSON object holding "reply".
    static bool ValueOf(const QString& piece, uint& value);

    const QString& Pending() const { return pending_; }

private:
    // Keeps the end of text, from position on, that may still become a reply.
    void KeepPendingTail(const QString& text, int position);

    std::unique_ptr<QTextDecoder> decoder_;
    QString pending_;
};

}  // namespace velqo
