#pragma once

#include <chrono>
#include <optional>

namespace velqo::rtcsdk {

// Whether a call over links keeps its quick watches: what comes in looked
// at many times a second and the receivers' reports up to five times a
// second. They find a way narrowing under a video before its queue holds up
// the sound, strokes and chat. With no video on the way either way and
// nothing amiss for a while, there is nothing they must find that soon, and
// their wake-ups would cost about what an idle lesson's sound costs: the
// call is calm. The first moments of a call, or of a member's link, are not:
// the others' video may not have come yet.
class WatchPace {
public:
    using Clock = std::chrono::steady_clock;
    // How long after the last video or trouble the watches stay quick.
    static constexpr std::chrono::seconds kCalmAfter{10};

    // At each rate update: whether video went either way, whether the way
    // showed trouble (loss, a queue, our video stepped down or paused);
    // true while the watches are to stay quick.
    bool Quick(bool video, bool trouble, Clock::time_point now);
    // The call, or a member's link, begins anew.
    void Restart() { busy_at_.reset(); }

private:
    std::optional<Clock::time_point> busy_at_;
};

}  // namespace velqo::rtcsdk
