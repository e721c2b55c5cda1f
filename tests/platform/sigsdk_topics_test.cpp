// The topic mapping and the channel roster, without a broker.
#include "platform/sigsdk/channel_roster.h"
#include "platform/sigsdk/signal_topics.h"

#include <gtest/gtest.h>

namespace velqo::sigsdk {
namespace {

// Checks that a name survives Escape and Unescape unchanged, and that its escaped form has none of
// the characters that would split an MQTT topic into levels or act as a wildcard.
TEST(SignalTopics, NamesRoundTripAndNeverFormLevelsOrWildcards)
{
    // "%41" is a literal name here: if the percent sign were not escaped itself, it would come
    // back as "A". The name with a NUL gets an explicit length, because a plain literal would end
    // at the NUL.
    const std::string names[] = {"lesson-1_a.b",         "a/b", "+", "#", "%41", "课堂 1",
                                 std::string("a\0b", 3), "$SYS"};
    for (const std::string& name : names) {
        const std::string escaped = topics::Escape(name);
        EXPECT_EQ(escaped.find_first_of("/+#$ "), std::string::npos) << escaped;
        std::string back;
        ASSERT_TRUE(topics::Unescape(escaped, &back)) << escaped;
        EXPECT_EQ(back, name);
    }
    // The slash is byte 0x2F and is written with upper-case hex digits; MalformedEscapesAreRefused
    // relies on the same spelling.
    EXPECT_EQ(topics::Escape("a/b"), "a%2Fb");
}

// Unescape takes just the spelling Escape would write, so a name has one topic form. "%2f" fails
// for its lower-case digit, "%41" and "%2D" because those characters need no escape, "a b" and
// "a+" because theirs were left out.
TEST(SignalTopics, MalformedEscapesAreRefused)
{
    std::string name;
    for (const char* text : {"%", "%4", "%4g", "%2f", "a b", "a+", "%41", "%2D"})
        EXPECT_FALSE(topics::Unescape(text, &name)) << text;
}

TEST(SignalTopics, ParsesWhatItWritesAndNothingElse)
{
    struct Case {
        std::string topic;
        topics::ParsedTopic::Kind kind;
        std::string channel, receiver, account;
    };
    // The first four topics come from the builders, and the channel "c/1" shows that a slash in a
    // name adds no topic level. The rest fail on an unknown word, an extra level, a bad escape and
    // a foreign root.
    const Case cases[] = {
        {topics::ChannelMessage("c/1", "7"), topics::ParsedTopic::kChannelMessage, "c/1", "", "7"},
        {topics::ChannelPresence("c", "8"), topics::ParsedTopic::kChannelPresence, "c", "", "8"},
        {topics::Peer("9", "7"), topics::ParsedTopic::kPeer, "", "9", "7"},
        {topics::Status("7"), topics::ParsedTopic::kStatus, "", "", "7"},
        {"mirolan/chan/c/other/7", topics::ParsedTopic::kUnknown, "", "", ""},
        {"mirolan/chan/c/msg/7/extra", topics::ParsedTopic::kUnknown, "", "", ""},
        {"mirolan/peer/9/%zz", topics::ParsedTopic::kUnknown, "", "", ""},
        {"elsewhere/status/7", topics::ParsedTopic::kUnknown, "", "", ""},
    };
    for (const Case& c : cases) {
        const topics::ParsedTopic parsed = topics::Parse(c.topic);
        EXPECT_EQ(parsed.kind, c.kind) << c.topic;
        // The other fields are compared for recognised topics alone; the test asks nothing of them
        // when the kind is unknown.
        if (c.kind == topics::ParsedTopic::kUnknown)
            continue;
        EXPECT_EQ(parsed.channel, c.channel) << c.topic;
        EXPECT_EQ(parsed.receiver, c.receiver) << c.topic;
        EXPECT_EQ(parsed.account, c.account) << c.topic;
    }
}

// Accounts that are not plain decimal numbers within 32 bits give 0. 4294967295 is the largest
// that fits and one more gives 0, not a wrapped value. The account "0" also gives 0, so the result
// alone cannot tell it from a refusal.
TEST(SignalTopics, UidOfAccount)
{
    EXPECT_EQ(topics::UidOfAccount("1234"), 1234u);
    EXPECT_EQ(topics::UidOfAccount("0"), 0u);
    EXPECT_EQ(topics::UidOfAccount("4294967295"), 4294967295u);
    EXPECT_EQ(topics::UidOfAccount("4294967296"), 0u);
    EXPECT_EQ(topics::UidOfAccount("12a"), 0u);
    EXPECT_EQ(topics::UidOfAccount("-1"), 0u);
    EXPECT_EQ(topics::UidOfAccount(""), 0u);
}

// OnPresence takes the account, whether it is present, whether the message was retained, and a
// list for changes. It returns true once, when the live presence of the roster's own account ends
// the gathering.
TEST(ChannelRoster, OwnEchoClosesTheGatheringWithWhatCameBefore)
{
    ChannelRoster roster("1");
    roster.BeginGathering();
    std::vector<ChannelRoster::Change> changes;
    EXPECT_FALSE(roster.OnPresence("2", true, true, &changes));
    EXPECT_FALSE(roster.OnPresence("3", true, true, &changes));
    EXPECT_FALSE(roster.OnPresence("3", false, false, &changes));  // left while we gathered
    // A stale retained presence of our own account does not close it.
    EXPECT_FALSE(roster.OnPresence("1", true, true, &changes));
    // Not retained, unlike the call before it, so this is the echo of our own presence. Nothing is
    // reported as a change: who was there already is read from Members().
    EXPECT_TRUE(roster.OnPresence("1", true, false, &changes));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(roster.Members(), (std::vector<std::string>{"1", "2"}));

    EXPECT_FALSE(roster.OnPresence("4", true, false, &changes));
    EXPECT_FALSE(roster.OnPresence("4", true, false, &changes));  // repeated: no second join
    EXPECT_FALSE(roster.OnPresence("2", false, false, &changes));
    EXPECT_FALSE(roster.OnPresence("1", false, false, &changes));  // another login of ours
    // Four calls leave two changes: 4 joined and 2 left. The repeated join of 4 and the leaving of
    // our own account add none, and "1" stays in the member list.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].joined);
    EXPECT_EQ(changes[0].account, "4");
    EXPECT_FALSE(changes[1].joined);
    EXPECT_EQ(changes[1].account, "2");
    EXPECT_EQ(roster.Members(), (std::vector<std::string>{"1", "4"}));
}

// The second gathering is compared with the first. The roster held 2 and 3, then finds 3 and 5, so
// 2 is reported as gone and 5 as joined, leavers first, while 3 causes no change.
TEST(ChannelRoster, RegatheringAfterAReconnectionReportsTheDifference)
{
    ChannelRoster roster("1");
    std::vector<ChannelRoster::Change> changes;
    roster.BeginGathering();
    roster.OnPresence("2", true, true, &changes);
    roster.OnPresence("3", true, true, &changes);
    roster.OnPresence("1", true, false, &changes);
    // Starting again must keep the old member list until the echo arrives; if it were dropped
    // here, the departure of 2 could not be found.
    roster.BeginGathering();
    roster.OnPresence("3", true, true, &changes);
    roster.OnPresence("5", true, true, &changes);
    EXPECT_TRUE(roster.OnPresence("1", true, false, &changes));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[0].joined);
    EXPECT_EQ(changes[0].account, "2");
    EXPECT_TRUE(changes[1].joined);
    EXPECT_EQ(changes[1].account, "5");
}

}  // namespace
}  // namespace velqo::sigsdk
