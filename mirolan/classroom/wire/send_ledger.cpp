/*
 * Pairs the engine's answers with the sends by position: Sent and SentText append to one queue and
 * Answered takes from its front. Both must therefore be called in the order in which the messages
 * went to the engine. Failed entries move to two lists that stay until they are taken.
 */
#include "mirolan/classroom/wire/send_ledger.h"

#include <algorithm>

namespace velqo {

void SendLedger::Sent(const Stroke& stroke)
{
    if (waiting_.size() >= kMaxWaiting)
        waiting_.pop_front();
    waiting_.push_back({stroke, {}, false});
}

void SendLedger::SentText(const Text& text)
{
    if (waiting_.size() >= kMaxWaiting)
        waiting_.pop_front();
    waiting_.push_back({{}, text, true});
}

int SendLedger::Answered(bool ok)
{
    if (waiting_.empty())
        return -1;
    Entry oldest = std::move(waiting_.front());
    waiting_.pop_front();
    // Read before the text is moved away below, and returned for success and failure alike.
    const int chat_line = oldest.resend_text ? oldest.text.chat_line : -1;
    if (ok)
        return chat_line;
    if (oldest.resend_text) {
        if (failed_texts_.size() >= kMaxFailedTexts)
            failed_texts_.pop_front();
        failed_texts_.push_back(std::move(oldest.text));
        return chat_line;
    }
    // A send without a stroke is not kept for another try, but it held its place in the queue so
    // that the answers stay in step.
    if (!oldest.stroke.stroke)
        return -1;
    // A stroke in pieces fails once, whichever of its pieces failed.
    const auto same = [&oldest](const Stroke& failed) { return failed.stroke == oldest.stroke.stroke; };
    if (std::none_of(failed_.begin(), failed_.end(), same))
        failed_.push_back(std::move(oldest.stroke));
    return -1;
}

std::vector<SendLedger::Text> SendLedger::TakeFailedTexts()
{
    std::vector<Text> taken(failed_texts_.begin(), failed_texts_.end());
    failed_texts_.clear();
    return taken;
}

std::vector<SendLedger::Stroke> SendLedger::TakeFailed()
{
    std::vector<Stroke> taken;
    taken.swap(failed_);
    return taken;
}

}  // namespace velqo
