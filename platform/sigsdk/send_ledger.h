#pragma once

#include "platform/sigsdk/message_publisher.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velqo::sigsdk {

// What the signalling session has sent and not yet had answered. A send goes
// to the publisher at once and waits, by the id the publisher gave it, for
// the broker's answer; while the session is being taken up again it is held
// instead, behind what was in flight at the loss, and all of it goes out in
// order once the session says so. Every message gets a transport id of its
// own; one that failed without an answer (the broker may have it) is
// remembered by its topic and payload, and the same message sent again goes
// with the same id, so receivers deliver it once.
//
// The callers' sending threads and the session's thread share it: every
// call takes its lock. It keeps no clock: how long anything waits is the
// session's to decide.
class SendLedger {
public:
    struct Outgoing {
        std::string id;
        std::string topic;
        std::string payload;
        std::string transport_id;
        unsigned expiry_s = 0;
        // The order sent in (the publisher's ids wrap).
        uint64_t sequence = 0;
    };
    // Sends failed unanswered that are remembered for a send again.
    static constexpr size_t kMaxUnanswered = 1024;

    explicit SendLedger(std::string transport_prefix);
    SendLedger(const SendLedger&) = delete;
    SendLedger& operator=(const SendLedger&) = delete;

    // Sends go through publisher as account from now on.
    void Open(MessagePublisher* publisher, std::string account);
    // Nothing is handed over from now on (sends fail, or are held while
    // holding); what is in flight still waits for its answer.
    void Detach();
    // Detached, and nothing held back any more: the session is over.
    void Close();
    // The account sends go as; empty when closed.
    std::string Account() const;

    // Hands the message over (true), holds it while holding (true), or
    // remembers it unanswered and returns false: no link to send it on.
    bool Send(std::string id, std::string topic, std::string payload, unsigned expiry_s);
    // The session is lost: detached, what is in flight held ahead of what
    // was held already, in the order sent, and what comes from now on held.
    void HoldInFlight();
    // What is sent from now on waits for Release.
    void Hold();
    bool Holding() const;
    // Stops holding and hands over what was held, in order; the ids of those
    // that could not be (remembered unanswered).
    std::vector<std::string> Release();

    // The send the answer with mid is for, no longer pending; none when
    // nothing waits for it (another link's or a late answer).
    std::optional<std::string> Answer(int mid);
    bool HasPending() const;
    // Whether something sent to topic waits for its answer or is held.
    bool WaitingOn(const std::string& topic) const;
    // Every send pending or held, given up (remembered unanswered): their
    // ids, the pending first.
    std::vector<std::string> FailAll();

private:
    bool HandOver(Outgoing& outgoing, int* mid);
    // What is pending, in the order sent.
    std::vector<Outgoing*> PendingInOrder();
    std::string TransportIdFor(const std::string& topic, const std::string& payload);
    void RememberUnanswered(const Outgoing& outgoing);

    mutable std::mutex mutex_;
    MessagePublisher* publisher_ = nullptr;
    std::string account_;
    std::map<int, Outgoing> pending_;
    std::deque<Outgoing> held_;
    bool holding_ = false;
    const std::string transport_prefix_;
    uint64_t next_transport_ = 0;
    uint64_t next_sequence_ = 0;
    // A digest of topic and payload, and the transport id they went with;
    // the oldest are forgotten.
    std::deque<std::pair<size_t, std::string>> unanswered_;
};

}  // namespace velqo::sigsdk
