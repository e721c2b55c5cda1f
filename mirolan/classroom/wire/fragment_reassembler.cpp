/*
 * Gathers the pieces of cut messages in a map keyed by sender and message id, and returns the
 * joined text from the call that completes one. Add expires old entries, checks the piece, settles
 * conflicts with what is held, makes room, stores the piece and then tries to join, in that order.
 * Apart from Clear, entries leave through Drop, which keeps pending_bytes_ equal to the sum of
 * their bytes. Time comes only from the caller, so an idle reassembler keeps its entries until the
 * next Add.
 */
#include "mirolan/classroom/wire/fragment_reassembler.h"

#include <glog/logging.h>

namespace velqo {

namespace {

// What holding one piece costs beyond its bytes, so that a flood of empty
// pieces is bounded as well.
constexpr size_t kPieceOverhead = 64;

size_t Cost(const std::string& data)
{
    return data.size() + kPieceOverhead;
}

}  // namespace

std::optional<std::string> FragmentReassembler::Add(uint32_t sender, const MessageFragment& piece,
                                                    int64_t now_ms)
{
    // Runs before the lookup so that a late piece cannot be added to an entry that has already
    // timed out.
    Expire(now_ms);
    if (!Acceptable(piece)) {
        LOG_EVERY_N(WARNING, 50) << "classroom piece dropped: sender " << sender << " id " << piece.id
                                 << " serial " << piece.serial << " of " << piece.tSize << " bytes";
        return std::nullopt;
    }
    const Key key(sender, piece.id);
    auto at = pending_.find(key);
    if (at != pending_.end()) {
        // Example: with pieces 0 and 2 held and 2 marked last, count is 3. A piece with serial 3,
        // or serial 1 marked last, conflicts, and so does serial 0 with other data; the held
        // pieces go and this one starts a new message.
        Pending& message = at->second;
        const auto same = message.pieces.find(piece.serial);
        if (same != message.pieces.end() && same->second == piece.data)
            return std::nullopt;  // a repeat
        // Pieces that cannot belong to the message held: a new message
        // under the same id (sent within the same second) starts over.
        const bool conflicts = message.total != piece.tSize || same != message.pieces.end() ||
                               (message.count >= 0 && (piece.serial >= message.count ||
                                                       (piece.last && piece.serial + 1 != message.count)));
        if (conflicts) {
            Drop(at);
            at = pending_.end();
        }
    }
    // A piece that costs more than the whole cap is turned away before MakeRoom, which would
    // otherwise evict other messages for nothing.
    const size_t cost = Cost(piece.data);
    if (cost > limits_.max_pending_bytes)
        return std::nullopt;
    // The key is passed as the one to keep, so the message this piece extends is not evicted to
    // make room for it.
    MakeRoom(sender, cost, key);
    at = pending_.find(key);
    if (pending_bytes_ + cost > limits_.max_pending_bytes) {
        // Only this message is left and it outgrows the cap: it goes.
        if (at != pending_.end())
            Drop(at);
        return std::nullopt;
    }
    if (at == pending_.end()) {
        Pending fresh;
        fresh.total = piece.tSize;
        fresh.first_ms = now_ms;
        fresh.order = next_order_++;
        at = pending_.emplace(key, std::move(fresh)).first;
    }
    Pending& message = at->second;
    if (message.data_bytes + piece.data.size() > static_cast<size_t>(message.total)) {
        // More text than announced: this message can never be whole.
        Drop(at);
        return std::nullopt;
    }
    if (piece.last)
        message.count = piece.serial + 1;
    // The entry and the total grow by the same cost. Drop later subtracts message.bytes, so a
    // change to one line without the other makes the total drift.
    message.bytes += cost;
    message.data_bytes += piece.data.size();
    pending_bytes_ += cost;
    message.pieces.emplace(piece.serial, piece.data);
    // The join may erase the entry, so neither at nor message may be used after this call.
    return JoinIfComplete(at);
}

void FragmentReassembler::Clear()
{
    pending_.clear();
    pending_bytes_ = 0;
}

// Empty data passes as long as tSize is positive, and dSize is not consulted. Because data may not
// exceed tSize, the first piece of a message cannot fail the length check in Add.
bool FragmentReassembler::Acceptable(const MessageFragment& piece) const
{
    return piece.tSize > 0 && piece.tSize <= limits_.max_message_bytes && piece.serial >= 0 &&
           piece.serial < limits_.max_pieces && piece.data.size() <= static_cast<size_t>(piece.tSize);
}

void FragmentReassembler::Expire(int64_t now_ms)
{
    for (auto at = pending_.begin(); at != pending_.end();) {
        auto next = std::next(at);
        // Age counts from the first piece, so further pieces do not prolong the wait. A clock that
        // went backwards expires the entry too, as its age can no longer be told.
        if (now_ms - at->second.first_ms > limits_.expiry_ms || now_ms < at->second.first_ms)
            Drop(at);
        at = next;
    }
}

void FragmentReassembler::Drop(std::map<Key, Pending>::iterator at)
{
    pending_bytes_ -= at->second.bytes;
    pending_.erase(at);
}

// The per-sender limit applies only when keep is not held yet, since only then does a message get
// added. With a limit of 4 and 4 held, one is dropped and the new one becomes the fourth. The
// limit must be at least 1, so that each Drop here has an entry to remove.
void FragmentReassembler::MakeRoom(uint32_t sender, size_t bytes, const Key& keep)
{
    if (pending_.find(keep) == pending_.end()) {
        int of_sender = 0;
        for (const auto& entry : pending_)
            of_sender += entry.first.first == sender ? 1 : 0;
        for (; of_sender >= limits_.max_pending_per_sender; --of_sender)
            Drop(Oldest(sender, keep));
    }
    while (pending_bytes_ + bytes > limits_.max_pending_bytes) {
        auto oldest = Oldest(std::nullopt, keep);
        // Nothing but keep is left; Add checks the cap again and decides about that message
        // itself.
        if (oldest == pending_.end())
            break;
        Drop(oldest);
    }
}

std::map<FragmentReassembler::Key, FragmentReassembler::Pending>::iterator FragmentReassembler::Oldest(
    std::optional<uint32_t> sender, const Key& keep)
{
    auto oldest = pending_.end();
    for (auto at = pending_.begin(); at != pending_.end(); ++at) {
        if (at->first == keep || (sender && at->first.first != *sender))
            continue;
        // The order number decides rather than first_ms, which may be equal for messages begun in
        // the same millisecond.
        if (oldest == pending_.end() || at->second.order < oldest->second.order)
            oldest = at;
    }
    return oldest;
}

std::optional<std::string> FragmentReassembler::JoinIfComplete(std::map<Key, Pending>::iterator at)
{
    const Pending& message = at->second;
    // A last piece with serial 2 sets count to 3, so three distinct serials must be held, in
    // whatever order they came.
    if (message.count < 0 || static_cast<int32_t>(message.pieces.size()) != message.count)
        return std::nullopt;
    std::string joined;
    joined.reserve(static_cast<size_t>(message.total));
    for (const auto& piece : message.pieces)
        joined += piece.second;
    const bool whole = joined.size() == static_cast<size_t>(message.total);
    if (!whole)
        LOG(WARNING) << "classroom message dropped: sender " << at->first.first << " id " << at->first.second
                     << " joined " << joined.size() << " bytes of " << message.total;
    // The entry goes whether or not the length matched. This has to follow the log line above,
    // which still reads the entry.
    Drop(at);
    if (!whole)
        return std::nullopt;
    return joined;
}

}  // namespace velqo
