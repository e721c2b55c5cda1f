/*
 * Converts between steady-clock moments and an element's running time by reading both clocks
 * together and carrying the distance from now across.
 */
#include "platform/rtcsdk/stream_time.h"

#include <gst/gst.h>

namespace velqo::rtcsdk::stream_time {

namespace {

// The element's running time now; false without a clock.
bool RunningNow(GstElement* element, GstClockTime* running)
{
    GstClock* clock = gst_element_get_clock(element);
    if (!clock)
        return false;
    const GstClockTime now = gst_clock_get_time(clock);
    // The element handed out a reference along with the clock.
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(element);
    *running = now > base ? now - base : 0;
    return true;
}

}  // namespace

Clock::time_point SteadyOf(GstElement* element, uint64_t running)
{
    const Clock::time_point now = Clock::now();
    GstClockTime running_now = 0;
    if (!GST_CLOCK_TIME_IS_VALID(running) || !RunningNow(element, &running_now))
        return now;
    // The difference is signed: with the pipeline at 800 ms, running time 500 ms lies 300 ms back
    // and 900 ms lies 100 ms ahead.
    return now - std::chrono::nanoseconds(GST_CLOCK_DIFF(running, running_now));
}

uint64_t RunningOf(GstElement* element, Clock::time_point at)
{
    const Clock::time_point now = Clock::now();
    GstClockTime running_now = 0;
    if (!RunningNow(element, &running_now))
        return kNone;
    // Computed signed because the moment may precede the base time: 80 ms ago at running time 50
    // ms gives -30 ms, returned as 0.
    const int64_t running = static_cast<int64_t>(running_now) +
                            std::chrono::duration_cast<std::chrono::nanoseconds>(at - now).count();
    return running > 0 ? static_cast<uint64_t>(running) : 0;
}

}  // namespace velqo::rtcsdk::stream_time
