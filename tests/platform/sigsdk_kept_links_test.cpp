// Which client id each of an account's links connects under, and what the
// broker keeps for it: the session's, a channel's slot taken, reused,
// handed over and released, and the members kept for a channel.
#include "platform/sigsdk/client_ids.h"
#include "platform/sigsdk/kept_links.h"

#include <gtest/gtest.h>

#include <set>

namespace velqo::sigsdk {
namespace {

using Accounts = std::vector<std::string>;

class KeptLinksTest : public ::testing::Test {
protected:
    KeptLinks::Id Take(const std::string& name) { return links_.TakeChannel(name, in_use_fn_); }
    static std::string Slot(int slot) { return ClientIds::Channel("1001", slot); }

    KeptLinks links_{"1001"};
    std::set<std::string> in_use_;
    std::function<bool(const std::string&)> in_use_fn_ = [this](const std::string& name) {
        return in_use_.count(name) > 0;
    };
};

TEST_F(KeptLinksTest, TheSessionStartsFreshOnceAndIsTakenUpAfter)
{
    const KeptLinks::Id first = links_.TakeSession();
    EXPECT_EQ(first.client_id, ClientIds::Session("1001"));
    EXPECT_FALSE(first.resume);
    const KeptLinks::Id again = links_.TakeSession();
    EXPECT_EQ(again.client_id, first.client_id);
    EXPECT_TRUE(again.resume);
}

TEST_F(KeptLinksTest, AChannelTakesTheLowestFreeSlotAndKeepsItUntilReleased)
{
    EXPECT_EQ(Take("a").client_id, Slot(0));
    const KeptLinks::Id b = Take("b");
    EXPECT_EQ(b.client_id, Slot(1));
    EXPECT_FALSE(b.resume);

    // Joined again after a loss: the same session is taken up.
    const KeptLinks::Id b_again = Take("b");
    EXPECT_EQ(b_again.client_id, Slot(1));
    EXPECT_TRUE(b_again.resume);

    links_.ReleaseChannel("a");
    const KeptLinks::Id c = Take("c");
    EXPECT_EQ(c.client_id, Slot(0));
    EXPECT_FALSE(c.resume);
    // Left on purpose, joined again: a slot of its own, started fresh.
    const KeptLinks::Id a = Take("a");
    EXPECT_EQ(a.client_id, Slot(2));
    EXPECT_FALSE(a.resume);
}

TEST_F(KeptLinksTest, WithEverySlotKeptANewChannelTakesOneNotInUseAndDropsItsMembers)
{
    for (const char* name : {"a", "b", "c", "d"}) {
        Take(name);
        links_.KeepMembers(name, {"2002"});
    }
    in_use_ = {"a", "c", "d"};
    const KeptLinks::Id e = Take("e");
    EXPECT_EQ(e.client_id, Slot(1));
    EXPECT_FALSE(e.resume);
    EXPECT_EQ(links_.TakeMembers("b"), std::nullopt);
    EXPECT_EQ(links_.TakeMembers("a"), std::optional<Accounts>(Accounts{"2002"}));

    // b comes back while all four are in use: no slot for it.
    in_use_ = {"a", "c", "d", "e"};
    EXPECT_TRUE(Take("b").client_id.empty());
    // Refused, it took nothing: e and the others keep theirs.
    EXPECT_EQ(Take("e").client_id, Slot(1));
    EXPECT_TRUE(Take("e").resume);
    EXPECT_EQ(Take("d").client_id, Slot(3));
    // Once e is left, b finds a slot again.
    links_.ReleaseChannel("e");
    in_use_.erase("e");
    EXPECT_EQ(Take("b").client_id, Slot(1));
}

TEST_F(KeptLinksTest, KeptMembersAreTakenOnceAndNoneIsNotAnEmptyList)
{
    EXPECT_EQ(links_.TakeMembers("a"), std::nullopt);
    links_.KeepMembers("a", {"2002", "3003"});
    links_.KeepMembers("b", {});
    links_.KeepMembers("a", {"3003"});  // a later loss replaces what was kept
    EXPECT_EQ(links_.TakeMembers("a"), std::optional<Accounts>(Accounts{"3003"}));
    EXPECT_EQ(links_.TakeMembers("a"), std::nullopt);
    EXPECT_EQ(links_.TakeMembers("b"), std::optional<Accounts>(Accounts{}));
}

TEST_F(KeptLinksTest, AccountsKeepSlotsOfTheirOwn)
{
    KeptLinks other("2002");
    Take("a");
    EXPECT_EQ(other.TakeChannel("a", in_use_fn_).client_id, ClientIds::Channel("2002", 0));
    EXPECT_TRUE(ClientIds::Allowed("1001", Take("a").client_id));
    EXPECT_FALSE(ClientIds::Allowed("2002", Take("a").client_id));
}

}  // namespace
}  // namespace velqo::sigsdk
