// The signalling session's send ledger against a fake publisher: what goes
// out, in which order, with which transport id, and what each answer ends.
#include "platform/sigsdk/send_ledger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace velqo::sigsdk {
namespace {

// Hands out MQTT's 16-bit message ids (wrapping past 65535) and keeps what
// was handed over; refuses everything while refusing.
class FakePublisher final : public MessagePublisher {
public:
    struct Sent {
        int mid;
        std::string topic;
        std::string payload;
        MessageTags tags;
    };

    explicit FakePublisher(int first_mid = 1) : next_mid_(first_mid) {}

    int Publish(const std::string& topic, const char* data, size_t size, bool retain, int* mid,
                const MessageTags& tags) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        EXPECT_FALSE(retain);
        if (refusing)
            return 4;  // libmosquitto's "no connection"
        *mid = next_mid_;
        next_mid_ = next_mid_ == 65535 ? 1 : next_mid_ + 1;
        sent.push_back({*mid, topic, std::string(data, size), tags});
        return 0;
    }

    std::vector<std::string> Payloads() const
    {
        std::vector<std::string> payloads;
        for (const Sent& one : sent)
            payloads.push_back(one.payload);
        return payloads;
    }

    bool refusing = false;
    std::vector<Sent> sent;

private:
    std::mutex mutex_;
    int next_mid_;
};

using Ids = std::vector<std::string>;

class SendLedgerTest : public ::testing::Test {
protected:
    SendLedger ledger_{"p-"};
    FakePublisher link_;
};

TEST_F(SendLedgerTest, EachSendGoesOutAtOnceWithAnIdOfItsOwnAndIsAnsweredOnce)
{
    ledger_.Open(&link_, "1001");
    EXPECT_EQ(ledger_.Account(), "1001");
    ASSERT_TRUE(ledger_.Send("m1", "t/a", "stroke", 0));
    ASSERT_TRUE(ledger_.Send("m2", "t/a", "stroke", 30));
    ASSERT_EQ(link_.sent.size(), 2u);
    // The same bytes twice are two messages: two ids.
    EXPECT_NE(link_.sent[0].tags.transport_id, link_.sent[1].tags.transport_id);
    EXPECT_EQ(link_.sent[0].tags.transport_id.rfind("p-", 0), 0u);
    EXPECT_EQ(link_.sent[1].tags.expiry_s, 30u);
    EXPECT_TRUE(ledger_.HasPending());

    EXPECT_EQ(ledger_.Answer(link_.sent[1].mid), std::optional<std::string>("m2"));
    EXPECT_EQ(ledger_.Answer(link_.sent[1].mid), std::nullopt);  // a late second answer
    EXPECT_EQ(ledger_.Answer(999), std::nullopt);                // another link's
    EXPECT_EQ(ledger_.Answer(link_.sent[0].mid), std::optional<std::string>("m1"));
    EXPECT_FALSE(ledger_.HasPending());
}

// A message that failed unanswered may be on the broker: sent again byte
// for byte it goes with the same id, so a receiver delivers it once;
// anything else gets an id of its own.
TEST_F(SendLedgerTest, AMessageSentAgainAfterAnUnansweredFailureKeepsItsId)
{
    EXPECT_FALSE(ledger_.Send("m1", "t/a", "hello", 0));  // no link yet
    ledger_.Open(&link_, "1001");
    link_.refusing = true;
    EXPECT_FALSE(ledger_.Send("m2", "t/a", "other", 0));  // the link refuses it
    link_.refusing = false;
    ASSERT_TRUE(ledger_.Send("m3", "t/b", "hello", 0));  // same bytes, another topic
    ASSERT_TRUE(ledger_.Send("m4", "t/a", "hello", 0));
    ASSERT_TRUE(ledger_.Send("m5", "t/a", "other", 0));
    ASSERT_TRUE(ledger_.Send("m6", "t/a", "hello", 0));  // the failed id is used once
    ASSERT_EQ(link_.sent.size(), 4u);
    EXPECT_EQ(link_.sent[1].tags.transport_id, "p-1");
    EXPECT_EQ(link_.sent[2].tags.transport_id, "p-2");
    const std::set<std::string> ids{link_.sent[0].tags.transport_id, link_.sent[1].tags.transport_id,
                                    link_.sent[2].tags.transport_id, link_.sent[3].tags.transport_id};
    EXPECT_EQ(ids.size(), 4u);
}

// At a loss what was in flight goes out again first, in the order it was
// sent (the broker's ids wrapped meanwhile), with its ids, then what was
// said while away.
TEST_F(SendLedgerTest, ALossHoldsWhatWasInFlightAheadOfWhatComesAndReleasesItInOrder)
{
    FakePublisher before(65534);
    ledger_.Open(&before, "1001");
    for (const char* text : {"a", "b", "c", "d"})
        ASSERT_TRUE(ledger_.Send(text, "t/a", text, 0));
    ASSERT_EQ(before.sent[2].mid, 1);
    ASSERT_TRUE(ledger_.Answer(before.sent[1].mid));  // b was answered

    ledger_.HoldInFlight();
    EXPECT_TRUE(ledger_.Holding());
    EXPECT_FALSE(ledger_.HasPending());
    ASSERT_TRUE(ledger_.Send("e", "t/a", "e", 0));
    EXPECT_EQ(ledger_.Answer(before.sent[0].mid), std::nullopt);  // the old link's late answer
    EXPECT_TRUE(ledger_.WaitingOn("t/a"));
    EXPECT_FALSE(ledger_.WaitingOn("t/b"));

    ledger_.Open(&link_, "1001");
    ASSERT_TRUE(ledger_.Send("f", "t/a", "f", 0));  // still held: the session says when
    EXPECT_TRUE(link_.sent.empty());
    EXPECT_EQ(ledger_.Release(), Ids{});
    EXPECT_FALSE(ledger_.Holding());
    EXPECT_EQ(link_.Payloads(), (Ids{"a", "c", "d", "e", "f"}));
    EXPECT_EQ(link_.sent[0].tags.transport_id, before.sent[0].tags.transport_id);
    EXPECT_EQ(link_.sent[2].tags.transport_id, before.sent[3].tags.transport_id);
    for (const FakePublisher::Sent& sent : link_.sent)
        EXPECT_EQ(ledger_.Answer(sent.mid), std::optional<std::string>(sent.payload));
    EXPECT_FALSE(ledger_.WaitingOn("t/a"));
}

TEST_F(SendLedgerTest, WhatCannotBeReleasedFailsAndIsRememberedForASendAgain)
{
    ledger_.Hold();
    ASSERT_TRUE(ledger_.Send("m1", "t/a", "x", 0));
    ASSERT_TRUE(ledger_.Send("m2", "t/a", "y", 0));
    EXPECT_EQ(ledger_.Release(), (Ids{"m1", "m2"}));  // no link to release them on
    EXPECT_FALSE(ledger_.WaitingOn("t/a"));
    ledger_.Open(&link_, "1001");
    ASSERT_TRUE(ledger_.Send("m3", "t/a", "y", 0));
    EXPECT_EQ(link_.sent[0].tags.transport_id, "p-2");
}

TEST_F(SendLedgerTest, GivingUpFailsThePendingThenTheHeldAndRemembersThem)
{
    ledger_.Open(&link_, "1001");
    ASSERT_TRUE(ledger_.Send("m1", "t/a", "x", 0));
    ledger_.Hold();
    ASSERT_TRUE(ledger_.Send("m2", "t/a", "y", 0));
    EXPECT_EQ(ledger_.FailAll(), (Ids{"m1", "m2"}));
    EXPECT_FALSE(ledger_.HasPending());
    EXPECT_EQ(ledger_.Answer(link_.sent[0].mid), std::nullopt);
    EXPECT_EQ(ledger_.FailAll(), Ids{});

    ledger_.Close();
    EXPECT_EQ(ledger_.Account(), "");
    EXPECT_FALSE(ledger_.Holding());
    EXPECT_FALSE(ledger_.Send("m3", "t/a", "x", 0));  // closed: nothing goes out
    ledger_.Open(&link_, "1001");
    ASSERT_TRUE(ledger_.Send("m4", "t/a", "y", 0));
    ASSERT_TRUE(ledger_.Send("m5", "t/a", "x", 0));
    EXPECT_EQ(link_.sent[1].tags.transport_id, "p-2");
    EXPECT_EQ(link_.sent[2].tags.transport_id, "p-1");
}

TEST_F(SendLedgerTest, DetachedSendsFailWhileTheInFlightStillAwaitTheirAnswers)
{
    ledger_.Open(&link_, "1001");
    ASSERT_TRUE(ledger_.Send("m1", "t/a", "x", 0));
    ledger_.Detach();
    EXPECT_FALSE(ledger_.Send("m2", "t/a", "y", 0));
    EXPECT_EQ(ledger_.Account(), "1001");
    EXPECT_EQ(ledger_.Answer(link_.sent[0].mid), std::optional<std::string>("m1"));
}

// The memory of unanswered sends is bounded: the oldest is forgotten first.
TEST_F(SendLedgerTest, TheOldestUnansweredSendIsForgottenPastTheBound)
{
    for (size_t i = 0; i <= SendLedger::kMaxUnanswered; ++i)
        ASSERT_FALSE(ledger_.Send("m", "t/a", std::to_string(i), 0));
    ledger_.Open(&link_, "1001");
    ASSERT_TRUE(ledger_.Send("first", "t/a", "0", 0));
    ASSERT_TRUE(ledger_.Send("second", "t/a", "1", 0));
    EXPECT_EQ(link_.sent[0].tags.transport_id, "p-" + std::to_string(SendLedger::kMaxUnanswered + 2));
    EXPECT_EQ(link_.sent[1].tags.transport_id, "p-2");
}

// Callers send from their threads while the link's thread answers: every
// send is answered exactly once and no transport id is given twice.
TEST_F(SendLedgerTest, SendsFromSeveralThreadsAreEachAnsweredOnce)
{
    ledger_.Open(&link_, "1001");
    constexpr int kThreads = 4;
    constexpr int kEach = 1000;
    std::atomic<bool> done{false};
    std::set<std::string> answered;
    std::thread answerer([&] {
        int mid = 1;
        while (answered.size() < kThreads * kEach) {
            if (auto id = ledger_.Answer(mid)) {
                EXPECT_TRUE(answered.insert(*id).second) << *id;
                mid = mid == 65535 ? 1 : mid + 1;
            } else if (done && !ledger_.HasPending()) {
                break;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i)
                ledger_.Send(std::to_string(t) + ":" + std::to_string(i), "t/a", "x", 0);
        });
    for (std::thread& sender : senders)
        sender.join();
    done = true;
    answerer.join();
    EXPECT_EQ(answered.size(), static_cast<size_t>(kThreads * kEach));
    std::set<std::string> transport_ids;
    for (const FakePublisher::Sent& sent : link_.sent)
        transport_ids.insert(sent.tags.transport_id);
    EXPECT_EQ(transport_ids.size(), static_cast<size_t>(kThreads * kEach));
}

}  // namespace
}  // namespace velqo::sigsdk
