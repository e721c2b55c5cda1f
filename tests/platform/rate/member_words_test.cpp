// When a member hears of the queue on what it sends us.
#include "platform/rtcsdk/rate/member_words.h"

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

using namespace rtcsdk;
using namespace std::chrono_literals;

// An hour past the clock's zero, because the rate units take a zero time for "never".
const RateTime kFirst = RateTime{} + std::chrono::hours(1);

// {steep, sign, paused}
TEST(MemberWords, AStandingQueueIsToldOnceAnIntervalWhatPausesAtOnce)
{
    // Each row is a second word to the same member, sent the given time after a first that was
    // neither sign nor pause; told is what that second Tell must return. The first two rows
    // bracket the interval: 450 ms is too soon, 500 ms is enough.
    struct Case {
        const char* what;
        bool first_steep;
        std::chrono::milliseconds after;
        bool steep, sign, paused;
        bool told;
    };
    // clang-format off
    const Case cases[] = {
        {"a standing queue again within the interval", false, 450ms, false, false, false, false},
        {"a standing queue again after it",            false, 500ms, false, false, false, true},
        {"steep after a plain word",                   false, 100ms, true,  false, false, true},
        {"steep after a steep word",                   true,  100ms, true,  false, false, false},
        {"our sign",                                   true,  10ms,  false, true,  false, true},
        {"our pause",                                  true,  10ms,  false, false, true,  true},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Fresh for each row, since Tell's answer depends on what was told before.
        MemberWords words;
        ASSERT_TRUE(words.Tell(1002, c.first_steep, false, false, kFirst)) << "the first is always told";
        EXPECT_EQ(words.Tell(1002, c.steep, c.sign, c.paused, kFirst + c.after), c.told) << c.what;
    }
}

TEST(MemberWords, OurSignIsTakenBackWithinItsSecondOnly)
{
    // One object serves all the steps, so their order matters. TakeSignBack returns the uid of the
    // member to tell, or 0 for none.
    MemberWords words;
    EXPECT_EQ(words.TakeSignBack(kFirst), 0u) << "no sign told";
    words.Tell(1002, false, true, true, kFirst);
    // Exactly 1000 ms still counts; the 1100 ms further down does not.
    EXPECT_EQ(words.TakeSignBack(kFirst + 1000ms), 1002u);
    EXPECT_EQ(words.TakeSignBack(kFirst + 1000ms), 0u) << "once";
    words.Tell(1003, false, true, true, kFirst + 2s);
    EXPECT_EQ(words.TakeSignBack(kFirst + 3100ms), 0u) << "too late: the member's pause stood";
    words.Tell(1003, false, true, true, kFirst + 4s);
    // Only 100 ms pass here, so it is KeepSign and not age that ends the sign.
    words.KeepSign();
    EXPECT_EQ(words.TakeSignBack(kFirst + 4100ms), 0u) << "the queue showed: the sign stays";
    words.Tell(1003, false, true, true, kFirst + 5s);
    words.Tell(1003, false, false, true, kFirst + 5100ms);
    EXPECT_EQ(words.TakeSignBack(kFirst + 5200ms), 0u) << "a later word was no sign";
}

}  // namespace
}  // namespace velqo::test
