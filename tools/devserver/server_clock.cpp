/*
 * Keeps the server's time as a fixed offset from the system clock, and converts moments to
 * lesson-zone text and back. Both directions shift by kLessonZoneSeconds around a UTC call. The
 * machine's own zone therefore has no effect.
 */
#include "tools/devserver/server_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace velqo {

namespace {

int64_t SystemMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::tm ZoneFields(int64_t seconds)
{
    const std::time_t shifted = static_cast<std::time_t>(seconds + kLessonZoneSeconds);
    std::tm fields{};
    gmtime_r(&shifted, &fields);
    return fields;
}

std::string Format(const char* pattern, int a, int b, int c = 0)
{
    char text[32];
    std::snprintf(text, sizeof(text), pattern, a, b, c);
    return text;
}

}  // namespace

ServerClock::ServerClock() = default;

// Started at 1000 s while the system reads 5,000,000 ms, the offset is -4,000,000; two seconds
// later NowMs gives 1,002,000.
ServerClock::ServerClock(int64_t start_seconds) : offset_ms_(start_seconds * 1000 - SystemMs()) {}

int64_t ServerClock::RealSeconds()
{
    return SystemMs() / 1000;
}

int64_t ServerClock::NowMs() const
{
    return SystemMs() + offset_ms_;
}

std::string LessonDate(int64_t seconds)
{
    const std::tm fields = ZoneFields(seconds);
    return Format("%04d-%02d-%02d", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
}

std::string LessonClock(int64_t seconds)
{
    const std::tm fields = ZoneFields(seconds);
    return Format("%02d:%02d", fields.tm_hour, fields.tm_min);
}

int64_t LessonMoment(const std::string& date, const std::string& clock)
{
    std::tm fields{};
    int second = 0;
    if (std::sscanf(date.c_str(), "%d-%d-%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday) != 3)
        return -1;
    // Two fields are enough: "08:00" leaves second at 0. With the date "1970-01-01" it gives 28800
    // - 28800 = 0.
    if (std::sscanf(clock.c_str(), "%d:%d:%d", &fields.tm_hour, &fields.tm_min, &second) < 2)
        return -1;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    fields.tm_sec = second;
    return static_cast<int64_t>(timegm(&fields)) - kLessonZoneSeconds;
}

}  // namespace velqo
