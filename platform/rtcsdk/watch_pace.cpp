#include "platform/rtcsdk/watch_pace.h"

namespace velqo::rtcsdk {

bool WatchPace::Quick(bool video, bool trouble, Clock::time_point now)
{
    if (video || trouble || !busy_at_)
        busy_at_ = now;
    return now - *busy_at_ < kCalmAfter;
}

}  // namespace velqo::rtcsdk
