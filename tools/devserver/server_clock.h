#pragma once

#include <cstdint>
#include <string>

namespace velqo {

// The server's time: the system clock, or a clock that starts at a chosen
// moment and runs on from there, so tests can pin the lesson schedule.
class ServerClock {
public:
    ServerClock();
    explicit ServerClock(int64_t start_seconds);

    int64_t NowMs() const;
    int64_t NowSeconds() const { return NowMs() / 1000; }
    // The machine's own time, whatever moment the server plays: what
    // credentials that outlive a request (login stamps, relay passwords)
    // are judged by.
    static int64_t RealSeconds();

private:
    int64_t offset_ms_ = 0;
};

// Lessons are scheduled in the wall-clock time of UTC+8, as the client reads
// course dates and times whatever the machine's zone.
inline constexpr int64_t kLessonZoneSeconds = 8 * 3600;

// "YYYY-MM-DD" and "HH:MM" of a moment in the lesson zone.
std::string LessonDate(int64_t seconds);
std::string LessonClock(int64_t seconds);

// The moment of a lesson-zone date and "HH:MM" (or "HH:MM:SS") time; -1 when
// either text does not read.
int64_t LessonMoment(const std::string& date, const std::string& clock);

}  // namespace velqo
