// The broker configuration the tools write, against a real Mosquitto: a
// member's message is taken up to the signalling cap and refused above it,
// however the sending client behaves.
#include "platform/sigsdk/signal_errors.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/raw_mqtt_client.h"
#include "tests/support/wire_mqtt_client.h"

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

namespace topics = sigsdk::topics;

constexpr int kPacketTooLarge = 0x95;
const std::string kChannel = "capped-lesson";

class BrokerCapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        broker_ = new MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        ASSERT_TRUE(broker_->Provision(kChannel, {{"11", "k11"}, {"12", "k12"}, {"13", "k13"}}))
            << broker_->Error();
    }
    static void TearDownTestSuite()
    {
        delete broker_;
        broker_ = nullptr;
    }

    static MosquittoBroker* broker_;
};

MosquittoBroker* BrokerCapTest::broker_ = nullptr;

TEST_F(BrokerCapTest, AMemberMessageOverTheCapNeverReachesTheChannel)
{
    RawMqttClient reader(broker_->Port(), "12", "k12");
    ASSERT_EQ(reader.Connect(), 0);
    ASSERT_EQ(reader.Subscribe(topics::ChannelMessageFilter(kChannel)), std::vector<int>{1});
    const std::string topic = topics::ChannelMessage(kChannel, "11");

    const struct {
        const char* name;
        size_t size;
        bool arrives;
    } cases[] = {
        {"at the cap", sigsdk::kMaxMessageSize, true},
        {"one byte over", sigsdk::kMaxMessageSize + 1, false},
        {"65 KiB", 65 * 1024, false},
        {"over the packet cap", sigsdk::kMaxPacketSize + 1, false},
        {"16 MB", 16u << 20, false},
        {"200 MB", 200u << 20, false},
    };
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WireMqttClient hostile(broker_->Port(), "11", "k11");
        ASSERT_EQ(hostile.Connect().reason, 0);
        const WireMqttClient::Answer answer = hostile.Publish(topic, c.size);
        if (c.arrives) {
            EXPECT_EQ(answer.packet, 0x40);
            EXPECT_EQ(answer.reason, 0);
            ++expected;
        } else {
            // Refused by reason, or the connection is ended.
            EXPECT_TRUE(answer.reason == kPacketTooLarge || answer.packet == 0) << answer.reason;
        }
        // A small message behind it shows the channel still works and that
        // nothing larger slipped in before it.
        RawMqttClient probe(broker_->Port(), "11", "k11");
        ASSERT_EQ(probe.Connect(), 0);
        ASSERT_EQ(probe.Publish(topic, "probe"), 0);
        ++expected;
        ASSERT_TRUE(reader.WaitForMessages(expected));
    }
    const auto got = reader.Messages();
    ASSERT_EQ(got.size(), expected);
    for (const auto& [message_topic, payload] : got)
        EXPECT_TRUE(payload == "probe" || payload.size() == sigsdk::kMaxMessageSize) << payload.size();
}

// A member whose client falls behind while another floods the channel still
// gets everything the broker took, and the lesson's own message from a
// third member after the flood. The flood past the flooder's bound is
// refused to the flooder.
TEST_F(BrokerCapTest, AMemberFallingBehindAFloodLosesNothing)
{
    RawMqttClient reader(broker_->Port(), "12", "k12");
    ASSERT_EQ(reader.Connect(), 0);
    ASSERT_EQ(reader.Subscribe(topics::ChannelMessageFilter(kChannel)), std::vector<int>{1});
    const std::string topic = topics::ChannelMessage(kChannel, "11");
    RawMqttClient flooding(broker_->Port(), "11", "k11");
    ASSERT_EQ(flooding.Connect(), 0);
    RawMqttClient speaker(broker_->Port(), "13", "k13");
    ASSERT_EQ(speaker.Connect(), 0);

    reader.HoldReading(true);
    // Well past what the broker queues for a member by default.
    constexpr size_t kFlood = 3000;
    size_t taken = 0;
    for (size_t i = 0; i < kFlood; ++i)
        taken += flooding.Publish(topic, "flood " + std::to_string(taken)) == 0 ? 1 : 0;
    ASSERT_GT(taken, 1000u);
    ASSERT_EQ(speaker.Publish(topics::ChannelMessage(kChannel, "13"), "the lesson goes on"), 0);
    reader.HoldReading(false);

    ASSERT_TRUE(reader.WaitForMessages(taken + 1, 30000)) << reader.Messages().size();
    const auto got = reader.Messages();
    ASSERT_EQ(got.size(), taken + 1);
    for (size_t i = 0; i < taken; ++i)
        EXPECT_EQ(got[i].second, "flood " + std::to_string(i));
    EXPECT_EQ(got.back().second, "the lesson goes on");
}

}  // namespace
}  // namespace velqo::test
