#include "libbedrock/time_stamps.h"

#include <chrono>
#include <cstdio>
#include <limits>

namespace velqo {

namespace {

constexpr int64_t kUtc8Offset = 8 * 3600;

}  // namespace

std::string GetTimestamp()
{
    return std::to_string(GetCurrentTimeStamp());
}

std::string GenerateTimeStamp()
{
    return GetTimestamp();
}

int64_t GetCurrentTimeStamp()
{
    return static_cast<int64_t>(std::time(nullptr));
}

uint64_t getCurrentMillisecondTime()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // mktime reads the time zone file on every call, and a board stamps every
    // point it draws: the wall second is worked out once a second.
    thread_local int64_t cached_second = -1;
    thread_local int64_t cached_wall_ms = 0;
    const int64_t second = ms / 1000;
    if (second != cached_second) {
        cached_wall_ms = static_cast<int64_t>(MillisecondTimeAt(second * 1000));
        cached_second = second;
    }
    return static_cast<uint64_t>(cached_wall_ms + ms % 1000);
}

uint64_t MillisecondTimeAt(int64_t ms)
{
    const time_t seconds = static_cast<time_t>(ms / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return static_cast<uint64_t>(ms);
    // Let the library decide daylight saving, as the wall clock shows it.
    local.tm_isdst = -1;
    const int64_t wall = static_cast<int64_t>(std::mktime(&local));
    return static_cast<uint64_t>(wall * 1000 + ms % 1000);
}

std::tm* TimeStampToTimeStruct(int64_t t)
{
    thread_local std::tm record;
    record = std::tm{};
    if (t > std::numeric_limits<int64_t>::max() - kUtc8Offset)
        return &record;
    const time_t shifted = static_cast<time_t>(t + kUtc8Offset);
    if (!gmtime_r(&shifted, &record)) {
        record = std::tm{};
        return &record;
    }
    record.tm_mon += 1;
    record.tm_year += 1900;
    return &record;
}

StandardTime stamp_to_standard(int32_t seconds)
{
    StandardTime result{};
    const time_t wide = seconds;
    std::tm local{};
    // glibc converts times before 1970 as well; a failure leaves all zeros.
    if (!localtime_r(&wide, &local))
        return result;
    char text[100];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::printf("%d: %s\n", seconds, text);
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    return result;
}

}  // namespace velqo
