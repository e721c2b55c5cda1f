// The multi-member window's lesson clock and member map.
#include "mirolan/legacy/multi_lesson_clock.h"
#include "mirolan/legacy/multi_member_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velqo {
namespace {

// Checks the lesson clock and the member map on their own, with no window or signalling. The clock
// is driven by calling Tick() directly, so a lesson of 8000 seconds runs through without real time
// passing. The map cases each start from an empty map and compare the entries left after a few
// joins, leaves and user lists, with kOwn as the id of the window's own member.
constexpr uint32_t kOwn = 7;

TEST(MultiLessonClockTest, FormatsHoursMinutesAndSeconds)
{
    // 8000 is 2 * 3600 + 13 * 60 + 20, hence 02 : 13 : 20. Hours are not cut to two digits, so
    // 360000 gives 100, and a negative value is shown as zero.
    const struct {
        int seconds;
        const char* text;
    } cases[] = {
        {8000, "02 : 13 : 20"}, {0, "00 : 00 : 00"},    {59, "00 : 00 : 59"},      {60, "00 : 01 : 00"},
        {3599, "00 : 59 : 59"}, {3600, "01 : 00 : 00"}, {360000, "100 : 00 : 00"}, {-5, "00 : 00 : 00"},
    };
    for (const auto& one : cases)
        EXPECT_EQ(MultiLessonClock::Format(one.seconds), QString::fromLatin1(one.text)) << one.seconds;
}

TEST(MultiLessonClockTest, CountsDownFromTheWholeLessonAndStaysAtZero)
{
    MultiLessonClock clock(8000);
    EXPECT_EQ(clock.Total(), QStringLiteral("02 : 13 : 20"));
    // Tick() returns the text for the time left before it counts down, so the first call still
    // shows the whole lesson and the second shows one second less.
    EXPECT_EQ(clock.Tick(), QStringLiteral("02 : 13 : 20 / 02 : 13 : 20"));
    EXPECT_EQ(clock.Tick(), QStringLiteral("02 : 13 : 19 / 02 : 13 : 20"));
    // Makes ticks 3 to 7999, so the next call is the 8000th: it shows the last second and leaves 0
    // remaining.
    for (int tick = 3; tick < 8000; ++tick)
        clock.Tick();
    EXPECT_EQ(clock.Tick(), QStringLiteral("00 : 00 : 01 / 02 : 13 : 20"));
    EXPECT_EQ(clock.Remaining(), 0);
    // The 8001st tick and every later one.
    EXPECT_EQ(clock.Tick(), QStringLiteral("00 : 00 : 00 / 02 : 13 : 20"));
    EXPECT_EQ(clock.Tick(), QStringLiteral("00 : 00 : 00 / 02 : 13 : 20"));
    EXPECT_EQ(clock.Remaining(), 0);
}

TEST(MultiMemberMapTest, JoinLeaveAndUserListRules)
{
    using Map = std::map<std::string, uint32_t>;
    const struct {
        const char* name;
        std::function<void(MultiMemberMap&)> steps;
        Map expected;
    } cases[] = {
        {"join adds", [](MultiMemberMap& m) { m.Join("b", 2); }, {{"b", 2}}},
        {"a second join keeps the first id",
         [](MultiMemberMap& m) {
             m.Join("b", 2);
             m.Join("b", 9);
         },
         {{"b", 2}}},
        {"leave erases whatever the id",
         [](MultiMemberMap& m) {
             m.Join("b", 2);
             m.Join("c", 3);
             m.Leave("b");
         },
         {{"c", 3}}},
        {"leave of an unknown account", [](MultiMemberMap& m) { m.Leave("x"); }, {}},
        {"user list adds and keeps earlier ids",
         [](MultiMemberMap& m) {
             m.Join("b", 2);
             m.AddUserList({{"b", 20}, {"c", 3}}, kOwn);
         },
         {{"b", 2}, {"c", 3}}},
        {"user list leaves out the own entry",
         [](MultiMemberMap& m) {
             m.AddUserList({{"me", kOwn}, {"c", 3}}, kOwn);
         },
         {{"c", 3}}},
        {"only the first own id in account order goes",
         [](MultiMemberMap& m) {
             // Both "z" and "me" carry the own id. "me" sorts before "z", so it alone is removed,
             // whatever the order in the list.
             m.AddUserList({{"z", kOwn}, {"me", kOwn}, {"c", 3}}, kOwn);
         },
         {{"c", 3}, {"z", kOwn}}},
        {"an empty user list only drops the own entry",
         [](MultiMemberMap& m) {
             // The own entry came from a join and not from the list, so the removal looks through
             // the whole map and runs even when the list adds nothing.
             m.Join("me", kOwn);
             m.Join("c", 3);
             m.AddUserList({}, kOwn);
         },
         {{"c", 3}}},
    };
    for (const auto& one : cases) {
        MultiMemberMap map;
        one.steps(map);
        EXPECT_EQ(map.Entries(), one.expected) << one.name;
    }
}

TEST(MultiMemberMapTest, TheFirstMemberHasTheSmallestAccount)
{
    MultiMemberMap map;
    EXPECT_FALSE(map.First().has_value());
    map.Join("5803", 3);
    map.Join("5802", 2);
    // Accounts are compared as strings: "60" sorts after "5802" because '6' follows '5', although
    // 60 is the smaller number.
    map.Join("60", 6);
    ASSERT_TRUE(map.First().has_value());
    EXPECT_EQ(map.First()->first, "5802");
    EXPECT_EQ(map.First()->second, 2u);
}

}  // namespace
}  // namespace velqo
