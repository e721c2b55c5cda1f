#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace velqo {

// Seconds since 1970-01-01 UTC in decimal.
std::string GetTimestamp();
std::string GenerateTimeStamp();
int64_t GetCurrentTimeStamp();

// The local wall-clock time (to the second, converted back through the local
// time zone) in milliseconds since 1970, plus the current milliseconds.
uint64_t getCurrentMillisecondTime();
// The same for the instant ms (milliseconds since 1970 UTC), 64 bits wide
// throughout so times after 2038 come out right.
uint64_t MillisecondTimeAt(int64_t ms);

// The wall-clock time of UTC+8 at t, whatever the machine's zone. Unlike a
// plain std::tm, tm_mon is 1-12 and tm_year the full year. The record belongs
// to the calling thread and is overwritten by its next call.
std::tm* TimeStampToTimeStruct(int64_t t);

// A local calendar time split into its fields (month 1-12, full year).
struct StandardTime {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// The local time at seconds, also printed as "<seconds>: YYYY-MM-DD hh:mm:ss".
StandardTime stamp_to_standard(int32_t seconds);

}  // namespace velqo
