// The back-off of a broker link's tries to connect again, and how the
// session's grace shortens it.
#include "platform/sigsdk/reconnect_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace velqo::sigsdk {
namespace {

using namespace std::chrono_literals;
using Waits = std::vector<std::chrono::milliseconds>;

// The waits of a link's first tries.
Waits Tries(const ReconnectPacing& pacing, bool grace_running, int count)
{
    Waits waits;
    unsigned delay = pacing.First();
    for (int i = 0; i < count; ++i, delay = pacing.Next(delay))
        waits.push_back(pacing.Wait(delay, grace_running));
    return waits;
}

TEST(ReconnectPacingTest, TheWaitDoublesUpToTheLongest)
{
    struct Case {
        const char* name;
        unsigned first_s;
        unsigned max_s;
        Waits waits;
    };
    const Case cases[] = {
        {"the product's", 1, 8, {1s, 2s, 4s, 8s, 8s, 8s}},
        {"a longest not a power of two", 3, 10, {3s, 6s, 10s, 10s}},
        {"a first longer than the longest stays", 5, 2, {5s, 5s, 5s}},
        {"no first delay still waits a second", 0, 4, {1s, 2s, 4s, 4s}},
    };
    for (const Case& c : cases) {
        const ReconnectPacing pacing(c.first_s, c.max_s, 1000ms);
        EXPECT_EQ(Tries(pacing, false, static_cast<int>(c.waits.size())), c.waits) << c.name;
    }
}

TEST(ReconnectPacingTest, WhileTheGraceRunsNoWaitIsLongerThanItsBound)
{
    const ReconnectPacing pacing(1, 8, 1500ms);
    EXPECT_EQ(Tries(pacing, true, 5), (Waits{1s, 1500ms, 1500ms, 1500ms, 1500ms}));
    // The back-off still grows meanwhile: once the grace is over, the wait
    // is the grown one.
    unsigned delay = pacing.First();
    for (int i = 0; i < 3; ++i)
        delay = pacing.Next(delay);
    EXPECT_EQ(pacing.Wait(delay, true), 1500ms);
    EXPECT_EQ(pacing.Wait(delay, false), 8s);
}

}  // namespace
}  // namespace velqo::sigsdk
