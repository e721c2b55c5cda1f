// When a channel has its members back after the session was lost, so what
// was held goes out: driven by a real roster and moments passed in.
#include "platform/sigsdk/channel_roster.h"
#include "platform/sigsdk/channel_settling.h"

#include <gtest/gtest.h>

namespace velqo::sigsdk {
namespace {

using namespace std::chrono_literals;
using Accounts = std::vector<std::string>;

// The roster and the settling are both built with this account, so it stays out of the awaited and
// kept lists although the roster lists it as a member.
constexpr char kOwn[] = "1001";

// Gather() replays a whole resubscription into the roster without telling the settling, while
// Hear() passes one live change through both. Tests combine them to separate what the settling
// learns from the roster it is handed and what it learns from noted changes.
class ChannelSettlingTest : public ::testing::Test {
protected:
    // The broker's retained presences after a (re)subscription, closed by
    // the echo of the member's own.
    void Gather(const Accounts& others)
    {
        roster_.BeginGathering();
        std::vector<ChannelRoster::Change> changes;
        for (const std::string& account : others)
            roster_.OnPresence(account, true, true, &changes);
        // Must come last: the member's own presence, not flagged as retained, ends the gathering,
        // and until then Settled() stays false for a settling channel.
        roster_.OnPresence(kOwn, true, false, &changes);
    }

    // A live presence, noted as the session notes it.
    void Hear(const std::string& account, bool present, ChannelSettling::Moment when)
    {
        // Copied before the roster applies the presence, since NoteMembers() needs the lists from
        // both sides of the change to tell who left or came.
        const Accounts before = roster_.Members();
        std::vector<ChannelRoster::Change> changes;
        roster_.OnPresence(account, present, false, &changes);
        settling_.NoteMembers(before, roster_.Members(), when);
    }

    ChannelRoster roster_{kOwn};
    ChannelSettling settling_{kOwn};
    // An hour past the clock's epoch, so moments a few seconds before the loss are still later
    // than a default Moment.
    const ChannelSettling::Moment t0_ = ChannelSettling::Moment() + 1h;
};

TEST_F(ChannelSettlingTest, AChannelNothingWaitsOnIsSettledWhateverItsLinkAndRoster)
{
    EXPECT_TRUE(settling_.Settled(false, roster_));
    roster_.BeginGathering();
    EXPECT_TRUE(settling_.Settled(true, roster_));
    EXPECT_TRUE(settling_.MembersToKeep({}).empty());
}

TEST_F(ChannelSettlingTest, AfterALossItWaitsForItsLinkItsGatheringAndEveryOtherMember)
{
    Gather({"2002", "3003"});
    // Members() still includes the own account here, yet the awaited list checked below holds just
    // the two others.
    settling_.AwaitAfterLoss(roster_.Members(), t0_, 5s);
    EXPECT_TRUE(settling_.Settling());
    EXPECT_EQ(settling_.Awaited(), (Accounts{"2002", "3003"}));

    // The broker started anew: the channel link reconnects and gathers.
    roster_.BeginGathering();
    EXPECT_FALSE(settling_.Settled(true, roster_));
    Gather({"2002"});
    EXPECT_FALSE(settling_.Settled(true, roster_)) << "3003 is not back yet";
    Hear("3003", true, t0_ + 1s);
    EXPECT_FALSE(settling_.Settled(false, roster_)) << "the link is down again";
    EXPECT_TRUE(settling_.Settled(true, roster_));

    // Ends the wait and empties the awaited list, so a link that is down no longer matters: the
    // same call with false failed above and passes below.
    settling_.Settle();
    EXPECT_FALSE(settling_.Settling());
    EXPECT_TRUE(settling_.Awaited().empty());
    EXPECT_TRUE(settling_.Settled(false, roster_));
}

TEST_F(ChannelSettlingTest, MembersWhoLeftWithinTheWindowBeforeTheLossAreAwaited)
{
    // A broker going down hands out last wills just before the loss shows.
    Gather({"2002", "3003", "4004"});
    Hear("2002", false, t0_ - 6s);
    // Exactly as old as the 5s window, which still counts; 2002, gone 6s before the loss, does
    // not.
    Hear("3003", false, t0_ - 5s);
    Hear("4004", false, t0_ - 1s);
    EXPECT_EQ(roster_.Members(), (Accounts{kOwn}));

    settling_.AwaitAfterLoss(roster_.Members(), t0_, 5s);
    EXPECT_EQ(settling_.Awaited(), (Accounts{"3003", "4004"}));
}

TEST_F(ChannelSettlingTest, AMemberLeavingAndComingBackBeforeTheLossIsAwaitedOnce)
{
    Gather({"2002"});
    Hear("2002", false, t0_ - 2s);
    Hear("2002", true, t0_ - 1s);
    settling_.AwaitAfterLoss(roster_.Members(), t0_, 5s);
    // 2002 qualifies twice, as a recent leaver and as a present member, but is listed once.
    EXPECT_EQ(settling_.Awaited(), (Accounts{"2002"}));
}

TEST_F(ChannelSettlingTest, AMemberHeardOnlyAfterTheLossIsAwaitedToo)
{
    Gather({"2002"});
    // Before the loss a join changes nothing awaited.
    Hear("3003", true, t0_ - 1s);
    EXPECT_FALSE(settling_.Settling());
    EXPECT_TRUE(settling_.Awaited().empty());

    settling_.AwaitAfterLoss(roster_.Members(), t0_, 5s);
    EXPECT_EQ(settling_.Awaited(), (Accounts{"2002", "3003"}));
    // The channel's own link lagged the session's: 5005 was there too.
    Hear("5005", true, t0_ + 1s);
    // While settling, a newly noted member joins the awaited list; the earlier join of 3003 got
    // there through the roster passed at the loss.
    EXPECT_EQ(settling_.Awaited(), (Accounts{"2002", "3003", "5005"}));

    // Back without 5005: still waiting for it.
    Gather({"2002", "3003"});
    EXPECT_FALSE(settling_.Settled(true, roster_));
    Gather({"2002", "3003", "5005"});
    EXPECT_TRUE(settling_.Settled(true, roster_));
}

TEST_F(ChannelSettlingTest, ASecondLossWhileSettlingKeepsWhomTheFirstAwaited)
{
    Gather({"2002", "3003"});
    settling_.AwaitAfterLoss(roster_.Members(), t0_, 5s);
    Gather({"2002"});
    settling_.AwaitAfterLoss(roster_.Members(), t0_ + 2s, 5s);
    // The roster at the second loss lacks 3003, and Gather() notes no departure, so 3003 can only
    // come from the first wait.
    EXPECT_EQ(settling_.Awaited(), (Accounts{"2002", "3003"}));
}

TEST_F(ChannelSettlingTest, JoinedAgainItWaitsForTheKeptMembers)
{
    settling_.AwaitKept({"2002"});
    EXPECT_TRUE(settling_.Settling());
    EXPECT_FALSE(settling_.Settled(true, roster_)) << "not gathered yet";
    Gather({});
    EXPECT_FALSE(settling_.Settled(true, roster_));
    Gather({"2002"});
    EXPECT_TRUE(settling_.Settled(true, roster_));
}

TEST_F(ChannelSettlingTest, JoinedAgainWithNobodyKeptItStillWaitsForItsGathering)
{
    // An empty list still starts a wait, unlike a channel that was never told to await anything.
    settling_.AwaitKept({});
    roster_.BeginGathering();
    EXPECT_FALSE(settling_.Settled(true, roster_));
    Gather({});
    EXPECT_FALSE(settling_.Settled(false, roster_));
    EXPECT_TRUE(settling_.Settled(true, roster_));
}

TEST_F(ChannelSettlingTest, WhatIsKeptForALaterJoinIsTheAwaitedThenThePresentOthers)
{
    struct Case {
        const char* name;
        bool lost;
        Accounts awaited_from;
        Accounts present;
        Accounts kept;
    };
    const Case cases[] = {
        {"not settling: the others present", false, {}, {kOwn, "2002", "3003"}, {"2002", "3003"}},
        {"settling: awaited first, no twice",
         true,
         {kOwn, "4004", "2002"},
         {kOwn, "2002", "3003"},
         {"4004", "2002", "3003"}},
        {"settling, nobody back", true, {"4004"}, {kOwn}, {"4004"}},
    };
    for (const Case& c : cases) {
        // A new object for each case, so nobody awaited in one carries over into the next.
        ChannelSettling settling(kOwn);
        if (c.lost)
            settling.AwaitAfterLoss(c.awaited_from, t0_, 5s);
        // In the second case 4004 and 2002 come first in awaited order, then 3003 from those
        // present; 2002 is not repeated and the own account is left out.
        EXPECT_EQ(settling.MembersToKeep(c.present), c.kept) << c.name;
    }
}

}  // namespace
}  // namespace velqo::sigsdk
