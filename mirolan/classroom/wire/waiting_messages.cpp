/*
 * Keeps incoming channel messages in arrival order while a handler is busy, and bounds both their
 * number and their text size. Push measures an entry, appends it and then calls DropOne until both
 * limits hold; Pop hands entries back from the front. bytes_ is the running sum of the sizes
 * stored in the entries, so whatever adds or removes an entry must adjust it too. Classifying a
 * message means parsing it, so that happens in DropOne alone and the result stays with the entry.
 */
#include "mirolan/classroom/wire/waiting_messages.h"

#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/constants/message_codes.h"

#include <glog/logging.h>

#include <algorithm>
#include <utility>

namespace velqo {

namespace {

size_t BytesOf(const WaitingMessages::Message& message)
{
    // Counts the UTF-16 text of the three strings, two bytes per unit; uid and the container's own
    // overhead are left out.
    return static_cast<size_t>(message.channel.size() + message.account.size() + message.msg.size()) *
           sizeof(QChar);
}

// What a later board message or board state makes good again.
bool IsBoardMessage(const QString& text)
{
    ClassroomMessage message;
    // Text whose envelope cannot be read counts as no board message, so it goes only when no board
    // message is left to drop.
    if (!ReadEnvelope(text.toStdString(), &message))
        return false;
    return IsDrawMode(message.methodtype) || message.methodtype == CODE_SCROLL ||
           message.methodtype == CODE_BOARD_SIZE;
}

}  // namespace

WaitingMessages::WaitingMessages() : WaitingMessages(Limits()) {}

WaitingMessages::WaitingMessages(Limits limits) : limits_(limits) {}

void WaitingMessages::Push(Message message)
{
    Entry entry;
    // Measured before the move below, which may leave the strings of message empty.
    entry.bytes = BytesOf(message);
    entry.message = std::move(message);
    bytes_ += entry.bytes;
    waiting_.push_back(std::move(entry));
    // The new message can itself be dropped: one larger than max_bytes goes too, after older
    // victims. The loop ends at the latest with an empty queue, where size and bytes_ are both 0.
    while (waiting_.size() > limits_.max_messages || bytes_ > limits_.max_bytes)
        DropOne();
}

WaitingMessages::Message WaitingMessages::Pop()
{
    Entry entry = std::move(waiting_.front());
    waiting_.pop_front();
    bytes_ -= entry.bytes;
    return std::move(entry.message);
}

void WaitingMessages::Clear()
{
    waiting_.clear();
    bytes_ = 0;
}

void WaitingMessages::RemoveIf(const std::function<bool(const Message&)>& matches)
{
    const auto gone = std::remove_if(waiting_.begin(), waiting_.end(), [&](const Entry& entry) {
        // std::remove_if asks once per entry, so each match is subtracted once. The callback must
        // not change this queue. Removals here do not count in dropped_.
        if (!matches(entry.message))
            return false;
        bytes_ -= entry.bytes;
        return true;
    });
    waiting_.erase(gone, waiting_.end());
}

void WaitingMessages::DropOne()
{
    auto victim = std::find_if(waiting_.begin(), waiting_.end(), [](Entry& entry) {
        // The verdict is kept in the entry, so repeated drops parse a waiting text at most once.
        if (!entry.board)
            entry.board = IsBoardMessage(entry.message.msg);
        return *entry.board;
    });
    if (victim == waiting_.end())
        victim = waiting_.begin();
    // Logged before the erase, while victim is still valid; the counts therefore include it. The
    // first drop is logged, then the 101st and so on.
    LOG_EVERY_N(WARNING, 100) << "classroom: " << waiting_.size() << " messages (" << bytes_
                              << " bytes) wait behind a handler; the oldest "
                              << (victim->board.value_or(false) ? "board " : "") << "message from "
                              << victim->message.account.toStdString() << " dropped";
    bytes_ -= victim->bytes;
    waiting_.erase(victim);
    ++dropped_;
}

}  // namespace velqo
