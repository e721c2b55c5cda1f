#pragma once

#include <chrono>
#include <cstddef>

namespace velqo::rtcsdk {

// Which of the receivers' requests for a key frame the encoder answers. A
// receiver that lost a picture asks again with each picture it cannot show
// until a key frame has come whole; on a way no wider than what we send a
// key frame (several frames' worth of bits) takes a good part of a second to
// cross it, and each request answered meanwhile sends another that fills
// the way's queue further, until it drops the pictures (and the key frames)
// it should carry. So a request is answered only once the last key frame
// had time to arrive at the target rate (and a request sent before it came
// to reach us), and never sooner than a frame and a half after the one
// before.
class KeyFramePace {
public:
    using Clock = std::chrono::steady_clock;
    // Whatever the last key frame's size, a request waits no longer than
    // this for it: one that did not come whole is asked for again.
    static constexpr std::chrono::milliseconds kLongestWait{700};

    // A key frame of bytes left the encoder at `at` (asked for or not).
    void Made(size_t bytes, Clock::time_point at);
    // Whether a request at `now` is to be answered at the encoder's
    // target_bps (0: unknown); an answered one counts from now.
    bool Answer(Clock::time_point now, int target_bps);

private:
    Clock::time_point answered_at_;
    Clock::time_point made_at_;
    size_t made_bytes_ = 0;
};

}  // namespace velqo::rtcsdk
