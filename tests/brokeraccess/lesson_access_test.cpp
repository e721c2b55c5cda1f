/*
 * Runs the broker access code against a live mosquitto broker and judges it by the MQTT codes that
 * come back: 0 for an accepted connection, 1 for a subscription granted at QoS 1, 135 for "not
 * authorized". The first two tests need no broker and check the password hash and the rule lists
 * alone. The rest share a fixture that starts a broker for each test. They provision accounts
 * through it, then connect raw clients under those names and try what the rules should grant and
 * what they should refuse.
 */
#include "platform/rtcsdk/call_topics.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/raw_mqtt_client.h"
#include "tools/brokeraccess/broker_admin.h"
#include "tools/brokeraccess/broker_files.h"
#include "tools/brokeraccess/dynsec_password.h"
#include "tools/brokeraccess/lesson_access.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace velqo::test {
namespace {

namespace topics = sigsdk::topics;
using brokeraccess::BrokerAdmin;

// Make is given the salt here, so the hash comes out the same on every run and can be compared
// with the one the tool made.
TEST(DynsecPassword, HashesAsThePluginsOwnToolDoes)
{
    // Made by "mosquitto_ctrl dynsec init" for the password "secretpw".
    const auto made =
        brokeraccess::DynsecPassword::Make("secretpw", QByteArray::fromBase64("2UeH/PHvu1BYX2xc"));
    // The salt goes in as decoded bytes and comes back as base64, hence the same text as above.
    EXPECT_EQ(made.salt, QStringLiteral("2UeH/PHvu1BYX2xc"));
    EXPECT_EQ(made.hash,
              QStringLiteral("u/UQ7iCnFqWEGWCgpj903Bn4XrMthfmfpUwYizLLFI8SFQwXLXCoqXSfHpO6pInkeWq1N9tJdC/"
                             "IbJFM8KXKmg=="));
    // A hash can be checked only with the iteration count it was made with, so the count is part
    // of the expected result.
    EXPECT_EQ(made.iterations, 101);
    // Without a salt argument each call draws its own, so even equal passwords get different
    // salts.
    EXPECT_NE(brokeraccess::DynsecPassword::Make("x").salt, brokeraccess::DynsecPassword::Make("x").salt);
}

// Looks only for rules that must be present or for the form of a topic; a further rule of the
// right form does not fail it.
TEST(LessonAccess, RulesUseLiteralTopicsOfTheAccountAndTheChannel)
{
    // An account topic must end in the account itself ("/7") or in a single-level wildcard ("/+").
    // The size check comes first because size() - 2 would wrap round on a shorter topic and substr
    // would throw.
    for (const auto& rule : brokeraccess::AccountRules("7"))
        EXPECT_TRUE(rule.topic.size() >= 2 && (rule.topic.substr(rule.topic.size() - 2) == "/7" ||
                                               rule.topic.substr(rule.topic.size() - 2) == "/+"))
            << rule.topic;
    // The slash in "a/b" is deliberate: a channel name may hold the character that separates topic
    // levels. The expected topics come from the signalling topic functions, so the rules must
    // agree with them on how it is written.
    const auto lesson = brokeraccess::LessonRules("a/b", "7");
    EXPECT_NE(std::find(lesson.begin(), lesson.end(),
                        brokeraccess::AccessRule{"publishClientSend", topics::ChannelMessage("a/b", "7")}),
              lesson.end());
    EXPECT_NE(std::find(lesson.begin(), lesson.end(),
                        brokeraccess::AccessRule{"subscribeLiteral", topics::ChannelMessageFilter("a/b")}),
              lesson.end());
}

// gtest builds a new fixture for each test, so accounts made in one test are unknown in the next.
class LessonAccessBroker : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on a running
    // broker.
    void SetUp() override { ASSERT_TRUE(broker_.Start()) << broker_.Error(); }

    // Tries a name and key and returns the broker's connect code. The client is gone when this
    // returns, so a test that goes on to subscribe or publish keeps a RawMqttClient of its own.
    int ConnectAs(const std::string& user, const std::string& key)
    {
        RawMqttClient client(broker_.Port(), user, key);
        return client.Connect();
    }

    MosquittoBroker broker_;
};

// Keys replace each other while channels add up: 21 ends with the key "second" and both lessons,
// 22 with "k22" and l1 alone.
TEST_F(LessonAccessBroker, ProvisioningAgainTakesTheNewKeyAndAddsChannels)
{
    EXPECT_EQ(ConnectAs("21", "first"), 135);  // nobody is provisioned yet
    ASSERT_TRUE(broker_.Provision("l1", {{"21", "first"}, {"22", "k22"}})) << broker_.Error();
    EXPECT_EQ(ConnectAs("21", "first"), 0);
    // The next enter-course answer hands out a new key, for another lesson.
    ASSERT_TRUE(broker_.Provision("l2", {{"21", "second"}})) << broker_.Error();
    ASSERT_TRUE(broker_.Provision("l2", {{"21", "second"}})) << broker_.Error();  // repeated: no harm
    EXPECT_EQ(ConnectAs("21", "first"), 135);
    // The new key also opens l1, which was granted under the old one: the channels belong to the
    // account, not to the key.
    RawMqttClient member(broker_.Port(), "21", "second");
    ASSERT_EQ(member.Connect(), 0);
    EXPECT_EQ(member.Subscribe(topics::ChannelMessageFilter("l1")), std::vector<int>{1});
    EXPECT_EQ(member.Subscribe(topics::ChannelMessageFilter("l2")), std::vector<int>{1});
    EXPECT_PRED1(Taken, member.Publish(topics::ChannelMessage("l2", "21"), "hi"));
    // The member subscribed to l2 itself, so its own message comes back to it; this shows
    // delivery, not just an accepted publish.
    ASSERT_TRUE(member.WaitForMessages(1));

    // Accounts and rules survive a restart of the broker.
    broker_.Stop();
    ASSERT_TRUE(broker_.Start()) << broker_.Error();
    RawMqttClient again(broker_.Port(), "22", "k22");
    ASSERT_EQ(again.Connect(), 0);
    EXPECT_EQ(again.Subscribe(topics::ChannelMessageFilter("l1")), std::vector<int>{1});
    // 22 was never provisioned for l2, and the restart must not widen its rights.
    EXPECT_EQ(again.Subscribe(topics::ChannelMessageFilter("l2")), std::vector<int>{135});
}

// The plugin ends the sessions of a client whose password it sets: a member
// admitted again with the key it has must keep its live connection (and
// its subscriptions).
TEST_F(LessonAccessBroker, AdmittingAMemberAgainKeepsItsLiveConnection)
{
    // One kind of account to admit repeatedly. The filter must cover the topic, since the member
    // checks its connection by hearing its own message.
    struct Case {
        const char* what;
        std::string user;
        std::string key;
        std::string filter;
        std::string topic;
        std::function<bool()> provision;
    };
    // A call connection logs in under a user name made from the call and the uid, not under the
    // plain uid a signalling account has.
    const std::string call_user = rtcsdk::call_topics::CallUser("c1", 51);
    const std::vector<Case> cases = {
        {"lesson", "21", "k21", topics::ChannelMessageFilter("l1"), topics::ChannelMessage("l1", "21"),
         [&] {
             return broker_.Provision("l1", {{"21", "k21"}, {"22", "k22"}});
         }},
        {"call", call_user, "ck51", rtcsdk::call_topics::MemberFilter("c1"),
         rtcsdk::call_topics::Member("c1", 51),
         [&] {
             return broker_.ProvisionCall("c1", {{51, "ck51"}});
         }},
    };
    // The first provisioning creates the account, the client connects and subscribes, and only
    // then do the repeats with the unchanged key follow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.provision()) << broker_.Error();
        RawMqttClient member(broker_.Port(), c.user, c.key);
        ASSERT_EQ(member.Connect(), 0);
        ASSERT_EQ(member.Subscribe(c.filter), std::vector<int>{1});
        ASSERT_TRUE(c.provision()) << broker_.Error();
        ASSERT_TRUE(c.provision()) << broker_.Error();
        // The publish shows that the session still stands, and the message coming back shows that
        // its subscription does too.
        EXPECT_PRED1(Taken, member.Publish(c.topic, "still here"));
        EXPECT_TRUE(member.WaitForMessages(1, 2000)) << "the connection was ended";
    }
}

TEST_F(LessonAccessBroker, ACallUserSpeaksOnlyForItselfInItsOwnCall)
{
    namespace call = rtcsdk::call_topics;
    // Compared whole and in order, with the topics written out, so an added or changed rule fails
    // here. "a/b" becomes "a%2Fb" and stays one topic level. In a pair topic the reader comes
    // before the writer: 7 writes to pair/+/7 and reads pair/7/+.
    EXPECT_EQ(brokeraccess::CallRules("a/b", 7),
              (std::vector<brokeraccess::AccessRule>{{"publishClientSend", "mirolan/call/a%2Fb/member/7"},
                                                     {"publishClientSend", "mirolan/call/a%2Fb/level/7"},
                                                     {"subscribeLiteral", "mirolan/call/a%2Fb/member/+"},
                                                     {"subscribeLiteral", "mirolan/call/a%2Fb/level/+"},
                                                     {"publishClientSend", "mirolan/call/a%2Fb/pair/+/7"},
                                                     {"subscribeLiteral", "mirolan/call/a%2Fb/pair/7/+"}}));
    ASSERT_TRUE(broker_.ProvisionCall("c1", {{41, "ck"}})) << broker_.Error();
    ASSERT_TRUE(broker_.ProvisionCall("c1", {{41, "ck2"}})) << broker_.Error();  // a new key replaces the old
    EXPECT_EQ(ConnectAs(call::CallUser("c1", 41), "ck"), 135);
    RawMqttClient member(broker_.Port(), call::CallUser("c1", 41), "ck2");
    ASSERT_EQ(member.Connect(), 0);
    EXPECT_EQ(member.Subscribe(call::LevelFilter("c1")), std::vector<int>{1});
    EXPECT_PRED1(Taken, member.Publish(call::Level("c1", 41), "12"));
    // Refused three ways: another member's level in its own call, another call's members, and the
    // signalling channel that has the same name as its call.
    EXPECT_EQ(member.Publish(call::Level("c1", 42), "12"), 135);
    EXPECT_EQ(member.Subscribe(call::MemberFilter("c2")), std::vector<int>{135});
    EXPECT_EQ(member.Subscribe(topics::ChannelMessageFilter("c1")), std::vector<int>{135});
    ASSERT_TRUE(member.WaitForMessages(1));
    // It is no signalling account.
    EXPECT_EQ(ConnectAs("41", "ck2"), 135);
}

// Offers, answers and candidates: only the addressed member reads them, and
// nobody writes in another's name.
TEST_F(LessonAccessBroker, APairsCallMessagesStayBetweenTheTwo)
{
    namespace call = rtcsdk::call_topics;
    // 51 sends, 52 receives, and 53 is a full member of the same call who must still learn nothing
    // of what the two exchange.
    ASSERT_TRUE(broker_.ProvisionCall("p1", {{51, "k51"}, {52, "k52"}, {53, "k53"}})) << broker_.Error();
    RawMqttClient sender(broker_.Port(), call::CallUser("p1", 51), "k51");
    RawMqttClient receiver(broker_.Port(), call::CallUser("p1", 52), "k52");
    RawMqttClient third(broker_.Port(), call::CallUser("p1", 53), "k53");
    ASSERT_EQ(sender.Connect(), 0);
    ASSERT_EQ(receiver.Connect(), 0);
    ASSERT_EQ(third.Connect(), 0);
    EXPECT_EQ(receiver.Subscribe(call::PairFilter("p1", 52)), std::vector<int>{1});
    // The filters widen from the receiver's own, over the whole pair branch and all that 51 sends,
    // to everything below "mirolan". 53 may subscribe only to pair/53/+, so each is refused.
    for (const std::string& filter : {call::PairFilter("p1", 52), std::string("mirolan/call/p1/pair/#"),
                                      std::string("mirolan/call/p1/pair/+/51"), std::string("mirolan/#")})
        EXPECT_EQ(third.Subscribe(filter), std::vector<int>{135}) << filter;
    EXPECT_PRED1(Taken, sender.Publish(call::Pair("p1", 52, 51), "offer"));
    // The last level names the writer, so 51 writing to pair/52/53 would pass for 53.
    EXPECT_EQ(sender.Publish(call::Pair("p1", 52, 53), "forged"), 135);
    EXPECT_EQ(sender.Publish(call::Pair("p2", 52, 51), "other call"), 135);
    ASSERT_TRUE(receiver.WaitForMessages(1));
    // Exactly one message, under the topic that names 51 as its writer: the forged one did not
    // arrive.
    const auto received = receiver.Messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::make_pair(call::Pair("p1", 52, 51), std::string("offer")));
}

// Revoking removes the rights to the lesson's channel but not the account: the key still connects,
// and the account's own peer topic stays readable.
TEST_F(LessonAccessBroker, RevokingTakesTheChannelAway)
{
    ASSERT_TRUE(broker_.Provision("l1", {{"31", "k"}})) << broker_.Error();
    std::string error;
    ASSERT_TRUE(brokeraccess::RevokeLesson(*broker_.Admin(), "l1", "31", &error)) << error;
    RawMqttClient member(broker_.Port(), "31", "k");
    ASSERT_EQ(member.Connect(), 0);
    EXPECT_EQ(member.Subscribe(topics::ChannelMessageFilter("l1")), std::vector<int>{135});
    EXPECT_EQ(member.Publish(topics::ChannelMessage("l1", "31"), "x"), 135);
    EXPECT_EQ(member.Subscribe(topics::PeerFilter("31")), std::vector<int>{1});  // still itself
}

// devserver's administrator and another on the same broker hear each
// other's answers, whose tags may be alike: each takes only its own.
TEST_F(LessonAccessBroker, EachAdministratorTakesOnlyItsOwnAnswers)
{
    std::string user;
    std::string password;
    ASSERT_TRUE(brokeraccess::BrokerFiles::ReadAdmin(broker_.AdminFile(), &user, &password));
    // Both log in with the one administrator account from the broker's file, so the broker does
    // not tell them apart by user.
    BrokerAdmin first("127.0.0.1", broker_.Port(), user, password);
    BrokerAdmin second("127.0.0.1", broker_.Port(), user, password);
    std::string error;
    ASSERT_TRUE(first.Connect(&error)) << error;
    ASSERT_TRUE(second.Connect(&error)) << error;
    auto command = [](const char* name, const char* role) {
        return QJsonObject{{"command", name}, {"rolename", role}};
    };
    QJsonArray responses;
    ASSERT_TRUE(first.RunForResponses({command("createRole", "only-first")}, &responses, &error)) << error;
    ASSERT_EQ(responses.size(), 1);
    // This is the second administrator's first request, as the one above was the first's, so equal
    // tags are likely here. The counts differ on purpose: two answers here, one there, so a mix-up
    // shows in the size.
    ASSERT_TRUE(second.RunForResponses({command("createRole", "second-a"), command("createRole", "second-b")},
                                       &responses, &error))
        << error;
    ASSERT_EQ(responses.size(), 2);
    // Asks the first administrator for a role the second one made. A createRole answer meant for
    // the other would show up in the command or the role name checked below.
    ASSERT_TRUE(first.RunForResponses({command("getRole", "second-b")}, &responses, &error)) << error;
    ASSERT_EQ(responses.size(), 1);
    EXPECT_EQ(responses[0].toObject().value("command").toString(), "getRole");
    EXPECT_EQ(responses[0]
                  .toObject()
                  .value("data")
                  .toObject()
                  .value("role")
                  .toObject()
                  .value("rolename")
                  .toString(),
              "second-b");
}

// The text is compared whole, so a connection that fails for another reason, told in other words,
// does not pass for a refusal.
TEST_F(LessonAccessBroker, TheAdministratorNeedsItsPassword)
{
    BrokerAdmin intruder("127.0.0.1", broker_.Port(), "mirolan-admin", "guess");
    std::string error;
    EXPECT_FALSE(intruder.Connect(&error));
    EXPECT_EQ(error, "the broker refused the administrator");
    // The refused attempt leaves the real administrator able to work.
    ASSERT_NE(broker_.Admin(), nullptr) << broker_.Error();
}

}  // namespace
}  // namespace velqo::test
