// Our guard in the broker the tools write, against a real Mosquitto and one
// hostile member at a time: nobody connects under another account's client
// id, no account multiplies its kept sessions, a flood loses only its own
// excess, and what is kept for an absent member outlives a restart.
#include "platform/sigsdk/client_ids.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/raw_mqtt_client.h"
#include "tools/brokerguard/guard_rules.h"

#include <gtest/gtest.h>

#include <memory>

namespace velqo::test {
namespace {

namespace topics = sigsdk::topics;
using sigsdk::ClientIds;

constexpr unsigned kKeptFor = 600;  // what the signalling client asks for
const std::string kGuarded = "guarded-lesson";

class BrokerGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broker_.Start()) << broker_.Error();
        ASSERT_TRUE(broker_.Provision(kGuarded, {{"21", "k21"}, {"22", "k22"}, {"23", "k23"}}))
            << broker_.Error();
    }

    // A member's kept signalling session, subscribed to its inbox and the
    // channel, then gone.
    void LeaveKeptSession(const std::string& user)
    {
        RawMqttClient member(broker_.Port(), user, "k" + user, ClientIds::Session(user), kKeptFor);
        ASSERT_EQ(member.Connect(), 0);
        ASSERT_EQ(member.Subscribe(topics::PeerFilter(user)), std::vector<int>{1});
        ASSERT_EQ(member.Subscribe(topics::ChannelMessageFilter(kGuarded)), std::vector<int>{1});
    }

    // The member back under its session id: what waited for it.
    std::vector<std::pair<std::string, std::string>> ComeBack(const std::string& user, size_t expected,
                                                              bool* present)
    {
        RawMqttClient member(broker_.Port(), user, "k" + user, ClientIds::Session(user), kKeptFor);
        EXPECT_EQ(member.Connect(), 0);
        *present = member.SessionPresent();
        member.WaitForMessages(expected, 10000);
        return member.Messages();
    }

    MosquittoBroker broker_;
};

// The class monitor, with its own valid key, tries the teacher's kept
// session: refused, and the teacher finds its queue whole.
TEST_F(BrokerGuardTest, AnotherAccountUnderAMembersClientIdIsRefusedAndTheSessionKept)
{
    LeaveKeptSession("21");
    RawMqttClient sender(broker_.Port(), "23", "k23");
    ASSERT_EQ(sender.Connect(), 0);
    ASSERT_EQ(sender.Publish(topics::Peer("21", "23"), "for the teacher only"), 0);

    for (const std::string& id :
         {ClientIds::Session("21"), ClientIds::Channel("21", 0), ClientIds::Call("21")}) {
        RawMqttClient thief(broker_.Port(), "22", "k22", id, kKeptFor);
        EXPECT_NE(thief.Connect(), 0) << id;
        EXPECT_FALSE(thief.SessionPresent()) << id;
        EXPECT_TRUE(thief.Messages().empty()) << id;
    }

    bool present = false;
    const auto got = ComeBack("21", 1, &present);
    EXPECT_TRUE(present);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].second, "for the teacher only");
}

// An account holds kept sessions under its own few ids only, whatever ids
// it makes up; the broker says so in its log.
TEST_F(BrokerGuardTest, AnAccountKeepsSessionsUnderItsOwnFewIdsOnly)
{
    std::vector<std::string> own = {ClientIds::Session("22"), ClientIds::Call("22")};
    for (int slot = 0; slot < ClientIds::kChannelSlots; ++slot)
        own.push_back(ClientIds::Channel("22", slot));
    for (const std::string& id : own) {
        RawMqttClient member(broker_.Port(), "22", "k22", id, kKeptFor);
        EXPECT_EQ(member.Connect(), 0) << id;
    }
    const std::string made_up[] = {
        ClientIds::Channel("22", ClientIds::kChannelSlots),
        "mirolan-c-22-00",
        "mirolan-s-22x",
        "mirolan-s-2",
        "mirolan-s-222",
        "session-1",
        "mosq-a1b2c3d4e5f6",  // as libmosquitto makes one up
    };
    for (const std::string& id : made_up) {
        RawMqttClient member(broker_.Port(), "22", "k22", id, kKeptFor);
        EXPECT_NE(member.Connect(), 0) << id;
    }
    // 200 more tries make no more sessions: all refused.
    int taken = 0;
    for (int i = 0; i < 200; ++i) {
        RawMqttClient member(broker_.Port(), "22", "k22", "mirolan-c-22-" + std::to_string(100 + i),
                             kKeptFor);
        taken += member.Connect() == 0 ? 1 : 0;
    }
    EXPECT_EQ(taken, 0);
    EXPECT_NE(broker_.Log().find("is not one of account 22's"), std::string::npos);
}

// A member floods the channel with 100,000 messages while another is away:
// the flood's excess is refused to the flooder, and the course adviser's
// message after it reaches the member who comes back.
TEST_F(BrokerGuardTest, AFloodWhileAMemberIsAwayLosesOnlyItsOwnExcess)
{
    LeaveKeptSession("22");
    RawMqttClient flooding(broker_.Port(), "21", "k21");
    ASSERT_EQ(flooding.Connect(), 0);
    constexpr int kFlood = 100000;
    const int taken = flooding.PublishMany(topics::ChannelMessage(kGuarded, "21"), "junk ", kFlood);
    ASSERT_GT(taken, 0);
    EXPECT_LT(taken, kFlood / 10);
    RawMqttClient adviser(broker_.Port(), "23", "k23");
    ASSERT_EQ(adviser.Connect(), 0);
    ASSERT_EQ(adviser.Publish(topics::ChannelMessage(kGuarded, "23"), "the adviser's word"), 0);

    bool present = false;
    const auto got = ComeBack("22", static_cast<size_t>(taken) + 1, &present);
    EXPECT_TRUE(present);
    ASSERT_EQ(got.size(), static_cast<size_t>(taken) + 1);
    EXPECT_EQ(got.back().second, "the adviser's word");
}

// The broker restarts while a member is away: what was queued for it
// before comes with its return, and the presence of a member who left
// meanwhile does not come back from the broker's store.
TEST_F(BrokerGuardTest, WhatIsQueuedForAnAbsentMemberOutlivesABrokerRestart)
{
    LeaveKeptSession("22");
    {
        RawMqttClient teacher(broker_.Port(), "21", "k21");
        ASSERT_EQ(teacher.Connect(), 0);
        ASSERT_EQ(teacher.Publish(topics::ChannelMessage(kGuarded, "21"), "before the restart"), 0);
        // Taken, whether anyone listens now (0) or not (16).
        ASSERT_PRED1(Taken, teacher.Publish(topics::ChannelPresence(kGuarded, "21"), "here", true));
        ASSERT_PRED1(Taken, teacher.Publish(topics::Status("21"), "1", true));
    }
    broker_.Stop();
    ASSERT_TRUE(broker_.Start()) << broker_.Error();
    {
        RawMqttClient teacher(broker_.Port(), "21", "k21");
        ASSERT_EQ(teacher.Connect(), 0);
        ASSERT_EQ(teacher.Publish(topics::ChannelMessage(kGuarded, "21"), "after the restart"), 0);
    }

    bool present = false;
    const auto got = ComeBack("22", 2, &present);
    EXPECT_TRUE(present);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].second, "before the restart");
    EXPECT_EQ(got[1].second, "after the restart");

    // The teacher's presence and status were retained before; it never
    // came back after the restart, so neither is there.
    RawMqttClient newcomer(broker_.Port(), "23", "k23");
    ASSERT_EQ(newcomer.Connect(), 0);
    ASSERT_EQ(newcomer.Subscribe(topics::ChannelPresenceFilter(kGuarded)), std::vector<int>{1});
    ASSERT_EQ(newcomer.Subscribe(topics::StatusPattern()), std::vector<int>{1});
    // A retained message of its own shows when retained ones have come.
    ASSERT_PRED1(Taken, newcomer.Publish(topics::Status("23"), "1", true));
    ASSERT_TRUE(newcomer.WaitForMessages(1));
    for (const auto& [topic, payload] : newcomer.Messages())
        EXPECT_EQ(topic, topics::Status("23")) << payload;
}

TEST(RateBuckets, AnAccountIsTakenUpToItsBurstThenAtItsRate)
{
    brokerguard::RateBound bound;
    bound.messages_per_s = 10;
    bound.message_burst = 20;
    bound.bytes_per_s = 1000;
    bound.byte_burst = 5000;
    brokerguard::RateBuckets buckets(bound);
    int taken = 0;
    for (int i = 0; i < 100; ++i)
        taken += buckets.Take("1", 10, 0.0) ? 1 : 0;
    EXPECT_EQ(taken, 20);
    EXPECT_TRUE(buckets.Take("2", 10, 0.0)) << "another account has a bucket of its own";
    EXPECT_FALSE(buckets.Take("1", 10, 0.05));
    EXPECT_TRUE(buckets.Take("1", 10, 0.1));  // one message's worth after 0.1 s
    // Bytes bound too: a large message waits for its bytes.
    EXPECT_FALSE(buckets.Take("3", 6000, 0.0));
    EXPECT_TRUE(buckets.Take("3", 5000, 0.0));
    EXPECT_FALSE(buckets.Take("3", 500, 0.1));
    EXPECT_TRUE(buckets.Take("3", 500, 0.5));
    // Accounts whose buckets are full again are forgotten.
    buckets.Forget(100.0);
    EXPECT_EQ(buckets.Accounts(), 0u);
}

}  // namespace
}  // namespace velqo::test
