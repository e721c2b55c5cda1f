/*
 * Tracks messages from Send until they are answered or given up. Send hands a message to the
 * publisher and files it in pending_ by mid, or queues it in held_ while holding; Answer takes it
 * out of the first, Release drains the second. Failures without an answer go to unanswered_, where
 * TransportIdFor looks for an id to use again. The public methods lock mutex_, which is not
 * recursive, so the private helpers rely on their caller holding it.
 */
#include "platform/sigsdk/send_ledger.h"

#include <algorithm>
#include <functional>

namespace velqo::sigsdk {

namespace {

// The hashes are mixed asymmetrically, so the same two texts swapped do not simply give the same
// digest.
size_t Digest(const std::string& topic, const std::string& payload)
{
    const size_t seed = std::hash<std::string>()(topic);
    return seed ^ (std::hash<std::string>()(payload) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

SendLedger::SendLedger(std::string transport_prefix) : transport_prefix_(std::move(transport_prefix)) {}

void SendLedger::Open(MessagePublisher* publisher, std::string account)
{
    std::lock_guard<std::mutex> lock(mutex_);
    publisher_ = publisher;
    account_ = std::move(account);
}

// Unlike Close, this keeps account_ and holding_, so a send made while holding is still queued.
void SendLedger::Detach()
{
    std::lock_guard<std::mutex> lock(mutex_);
    publisher_ = nullptr;
}

// What is in pending_ and held_ stays, so late answers still match and FailAll can report the
// rest.
void SendLedger::Close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    publisher_ = nullptr;
    account_.clear();
    holding_ = false;
}

std::string SendLedger::Account() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return account_;
}

bool SendLedger::Send(std::string id, std::string topic, std::string payload, unsigned expiry_s)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Outgoing outgoing{std::move(id), std::move(topic), std::move(payload),
                      std::string(), expiry_s,         ++next_sequence_};
    outgoing.transport_id = TransportIdFor(outgoing.topic, outgoing.payload);
    // Checked before the publisher is needed: while holding, a send succeeds even when detached.
    if (holding_) {
        held_.push_back(std::move(outgoing));
        return true;
    }
    int mid = 0;
    if (!HandOver(outgoing, &mid)) {
        RememberUnanswered(outgoing);
        return false;
    }
    // Under the lock, so the answer finds it.
    pending_[mid] = std::move(outgoing);
    return true;
}

bool SendLedger::HandOver(Outgoing& outgoing, int* mid)
{
    return publisher_ && publisher_->Publish(outgoing.topic, outgoing.payload.data(), outgoing.payload.size(),
                                             false, mid, {outgoing.transport_id, outgoing.expiry_s}) == 0;
}

void SendLedger::HoldInFlight()
{
    std::lock_guard<std::mutex> lock(mutex_);
    publisher_ = nullptr;
    holding_ = true;
    const std::vector<Outgoing*> in_flight = PendingInOrder();
    // Walked from newest to oldest because each goes to the front: pending 4, 5 and held 6 become
    // 4, 5, 6. The pointers lead into pending_, so it is cleared only after the moves.
    for (auto it = in_flight.rbegin(); it != in_flight.rend(); ++it)
        held_.push_front(std::move(**it));
    pending_.clear();
}

void SendLedger::Hold()
{
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = true;
}

bool SendLedger::Holding() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return holding_;
}

std::vector<std::string> SendLedger::Release()
{
    std::vector<std::string> failed;
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = false;
    // A failure does not stop the rest. Those handed over are filed under a new mid but keep their
    // transport id and sequence.
    for (Outgoing& outgoing : held_) {
        int mid = 0;
        if (HandOver(outgoing, &mid)) {
            pending_[mid] = std::move(outgoing);
        } else {
            RememberUnanswered(outgoing);
            failed.push_back(outgoing.id);
        }
    }
    held_.clear();
    return failed;
}

std::vector<SendLedger::Outgoing*> SendLedger::PendingInOrder()
{
    std::vector<Outgoing*> in_order;
    for (auto& entry : pending_)
        in_order.push_back(&entry.second);
    // The map is sorted by mid, which stops matching the sending order after a wrap: 65535
    // followed by 1 would come out reversed.
    std::sort(in_order.begin(), in_order.end(),
              [](const Outgoing* a, const Outgoing* b) { return a->sequence < b->sequence; });
    return in_order;
}

std::optional<std::string> SendLedger::Answer(int mid)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pending_.find(mid);
    if (it == pending_.end())
        return std::nullopt;
    // Taken out first, since the erase destroys the entry.
    std::string id = std::move(it->second.id);
    pending_.erase(it);
    return id;
}

bool SendLedger::HasPending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !pending_.empty();
}

bool SendLedger::WaitingOn(const std::string& topic) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto to_topic = [&topic](const Outgoing& outgoing) { return outgoing.topic == topic; };
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const auto& entry) { return to_topic(entry.second); }) ||
           std::any_of(held_.begin(), held_.end(), to_topic);
}

std::vector<std::string> SendLedger::FailAll()
{
    std::vector<std::string> ids;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Outgoing* outgoing : PendingInOrder()) {
        ids.push_back(outgoing->id);
        RememberUnanswered(*outgoing);
    }
    for (const Outgoing& outgoing : held_) {
        ids.push_back(outgoing.id);
        RememberUnanswered(outgoing);
    }
    pending_.clear();
    held_.clear();
    return ids;
}

// A match is used up: two equal messages that failed get their ids back oldest first, and a third
// gets a fresh one.
std::string SendLedger::TransportIdFor(const std::string& topic, const std::string& payload)
{
    if (!unanswered_.empty()) {
        const size_t digest = Digest(topic, payload);
        for (auto it = unanswered_.begin(); it != unanswered_.end(); ++it) {
            if (it->first != digest)
                continue;
            std::string id = std::move(it->second);
            unanswered_.erase(it);
            return id;
        }
    }
    // With the prefix "ab-" the first fresh id is "ab-1", the next "ab-2".
    return transport_prefix_ + std::to_string(++next_transport_);
}

void SendLedger::RememberUnanswered(const Outgoing& outgoing)
{
    // Dropping the oldest before adding keeps the queue at kMaxUnanswered or below; a message
    // forgotten here gets a fresh id if sent again.
    if (unanswered_.size() >= kMaxUnanswered)
        unanswered_.pop_front();
    unanswered_.emplace_back(Digest(outgoing.topic, outgoing.payload), outgoing.transport_id);
}

}  // namespace velqo::sigsdk
