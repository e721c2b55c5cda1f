// The rules of what our encoder is asked for: which key frame requests it
// answers, and the rate it is asked for against what it really sends.
#include "platform/rtcsdk/encoder_overshoot.h"
#include "platform/rtcsdk/key_frame_pace.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velqo::test {
namespace {

using rtcsdk::EncoderOvershoot;
using rtcsdk::KeyFramePace;
using std::chrono::milliseconds;

// A receiver asks again with each picture it cannot show: the requests
// made before the last key frame could have crossed the way at the target
// rate are left unanswered, a key frame too big to cross soon is asked for
// again at last, and without a rate only repeats are left out.
TEST(KeyFramePace, AnswersOnlyOnceTheLastKeyFrameHadTimeToArrive)
{
    struct Case {
        const char* what;
        size_t key_frame_bytes;  // made at 0 ms (0: none made)
        int target_bps;
        int request_ms;
        bool answered;
    };
    // clang-format off
    const Case cases[] = {
        {"no key frame yet",                       0, 400000,   10, true},
        {"20 kB at 400 kb/s: on the way",       20000, 400000,  450, false},
        {"20 kB at 400 kb/s: had time",         20000, 400000,  550, true},
        {"5 kB at 400 kb/s: soon there",         5000, 400000,  250, true},
        {"60 kB at 100 kb/s: never waited for", 60000, 100000,  650, false},
        {"60 kB at 100 kb/s: asked again",      60000, 100000,  750, true},
        {"rate unknown",                        60000,      0,   10, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        KeyFramePace pace;
        const KeyFramePace::Clock::time_point start = KeyFramePace::Clock::now();
        if (c.key_frame_bytes > 0)
            pace.Made(c.key_frame_bytes, start);
        EXPECT_EQ(pace.Answer(start + milliseconds(c.request_ms), c.target_bps), c.answered) << c.what;
    }
}

TEST(KeyFramePace, RequestsAFrameAndAHalfApartAreOne)
{
    KeyFramePace pace;
    const KeyFramePace::Clock::time_point start = KeyFramePace::Clock::now();
    EXPECT_TRUE(pace.Answer(start, 400000));
    EXPECT_FALSE(pace.Answer(start + milliseconds(60), 400000));
    EXPECT_TRUE(pace.Answer(start + milliseconds(160), 400000));
    // The key frame the first request brought, 20 kB, is on the way.
    pace.Made(20000, start + milliseconds(170));
    EXPECT_FALSE(pace.Answer(start + milliseconds(400), 400000));
    EXPECT_TRUE(pace.Answer(start + milliseconds(700), 400000));
}

// An encoder that sends a tenth over what it is asked is asked for less
// within a few seconds, until it sends the target; one that sends under
// it (a still picture) is asked for the target; a single burst moves the
// ask little, and no overshoot takes it more than a fifth under.
TEST(EncoderOvershoot, AsksLessOfAnEncoderThatSendsMoreThanItIsAsked)
{
    EncoderOvershoot habit;
    int asked = habit.Ask(400000);
    EXPECT_EQ(asked, 400000);
    // Twenty half-second intervals of an encoder 10 % over.
    for (int i = 0; i < 20; ++i) {
        habit.Sent(asked * 11 / 10);
        asked = habit.Ask(400000);
    }
    EXPECT_LT(asked, 385000);
    EXPECT_GT(asked, 355000);
    const int sent = asked * 11 / 10;
    EXPECT_NEAR(sent, 408000, 12000) << "what it sends comes near the target and its packets' headers";
    // The headers alone (what a clean way sends at the target) are no overshoot.
    EncoderOvershoot headers;
    asked = headers.Ask(400000);
    for (int i = 0; i < 20; ++i) {
        headers.Sent(asked * 101 / 100);
        asked = headers.Ask(400000);
    }
    EXPECT_EQ(asked, 400000);

    EncoderOvershoot still;
    asked = still.Ask(400000);
    for (int i = 0; i < 20; ++i) {
        still.Sent(150000);
        asked = still.Ask(400000);
    }
    EXPECT_EQ(asked, 400000);

    EncoderOvershoot burst;
    asked = burst.Ask(400000);
    burst.Sent(800000);
    EXPECT_GT(burst.Ask(400000), 340000) << "one interval of key frames is not a habit";

    EncoderOvershoot wild;
    asked = wild.Ask(400000);
    for (int i = 0; i < 40; ++i) {
        wild.Sent(asked * 2);
        asked = wild.Ask(400000);
    }
    EXPECT_EQ(asked, 320000);
    // Nothing sent (paused) teaches nothing.
    wild.Sent(0);
    EXPECT_EQ(wild.Ask(400000), 320000);
}

}  // namespace
}  // namespace velqo::test
