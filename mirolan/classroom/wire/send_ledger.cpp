#include "mirolan/classroom/wire/send_ledger.h"

#include <algorithm>

namespace velqo {

void SendLedger::Sent(const Stroke& stroke)
{
    if (waiting_.size() >= kMaxWaiting)
        waiting_.pop_front();
    waiting_.push_back(stroke);
}

void SendLedger::Answered(bool ok)
{
    if (waiting_.empty())
        return;
    Stroke oldest = std::move(waiting_.front());
    waiting_.pop_front();
    if (ok || !oldest.stroke)
        return;
    // A stroke in pieces fails once, whichever of its pieces failed.
    const auto same = [&oldest](const Stroke& failed) { return failed.stroke == oldest.stroke; };
    if (std::none_of(failed_.begin(), failed_.end(), same))
        failed_.push_back(std::move(oldest));
}

std::vector<SendLedger::Stroke> SendLedger::TakeFailed()
{
    std::vector<Stroke> taken;
    taken.swap(failed_);
    return taken;
}

}  // namespace velqo
