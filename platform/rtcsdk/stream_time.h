#pragma once

#include <chrono>
#include <cstdint>

typedef struct _GstElement GstElement;

// Moments carried from one pipeline to another: each runs on a clock of
// its own (the system's, or an audio device's) from a base time of its own,
// so a moment goes across as a point on the steady clock.
namespace velqo::rtcsdk::stream_time {

using Clock = std::chrono::steady_clock;
// No time (GStreamer's GST_CLOCK_TIME_NONE).
constexpr uint64_t kNone = ~uint64_t{0};

// The steady clock's moment that running time `running` (ns) of element's
// pipeline stands for; now when the element has no clock yet or the time
// is kNone.
Clock::time_point SteadyOf(GstElement* element, uint64_t running);
// The running time (ns) of element's pipeline at the steady moment `at`,
// never below 0; kNone before the element has a clock.
uint64_t RunningOf(GstElement* element, Clock::time_point at);

}  // namespace velqo::rtcsdk::stream_time
