#pragma once

#include <cstdint>

namespace velqo {

// A calendar time, as the crash handler stamps its dump names.
struct SYSTEMTIME {
    int wYear = 0;
    int wMonth = 0;  // 1..12
    int wDay = 0;    // 1..31
    int wHour = 0;
    int wMinute = 0;
    int wSecond = 0;
    int wMilliseconds = 0;
};

// Reads the local time zone's offset from UTC now and keeps it for
// GetLocalTime (localtime_r is not safe inside a signal handler). Returns the
// offset in seconds east of UTC.
long PrepareLocalTimeOffset();

// The local time from the clock and the prepared offset (UTC before any
// preparation). Safe inside a signal handler.
void GetLocalTime(SYSTEMTIME* time);

// The calendar time of seconds since 1970-01-01 00:00:00 (proleptic
// Gregorian; negative seconds count back).
SYSTEMTIME CivilTime(int64_t seconds, int milliseconds = 0);

}  // namespace velqo
