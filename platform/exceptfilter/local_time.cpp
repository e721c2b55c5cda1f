/*
 * Computes calendar time by plain arithmetic, so that a signal handler need not call localtime_r.
 * PrepareLocalTimeOffset stores the zone offset beforehand; GetLocalTime adds it to the clock and
 * lets CivilTime split the sum into date and time of day.
 */
#include "platform/exceptfilter/local_time.h"

#include <atomic>
#include <ctime>

namespace velqo {

namespace {

// Keeps its value until PrepareLocalTimeOffset runs again, so a later daylight-saving change is
// not followed by itself.
std::atomic<long> utc_offset_seconds{0};

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 to year, month, day (Howard Hinnant's civil_from_days).
void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
    // Counts from 0000-03-01, so a leap day falls at the end of the shifted year. Day 0 becomes
    // 719468: era 4, year 369 of it, day 306, shifted month 10, which gives 1970-01-01.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t day_of_era = days - era * 146097;
    const int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int64_t shifted_month = (5 * day_of_year + 2) / 153;
    day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

long PrepareLocalTimeOffset()
{
    const time_t now = std::time(nullptr);
    struct tm local {};
    const long offset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;
    utc_offset_seconds.store(offset);
    return offset;
}

void GetLocalTime(SYSTEMTIME* time)
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    *time = CivilTime(static_cast<int64_t>(now.tv_sec) + utc_offset_seconds.load(),
                      static_cast<int>(now.tv_nsec / 1000000));
}

SYSTEMTIME CivilTime(int64_t seconds, int milliseconds)
{
    int64_t days = seconds / kSecondsPerDay;
    int64_t rest = seconds % kSecondsPerDay;
    // Division truncates toward zero, so negative times need a borrow: -1 second becomes day -1
    // with 86399 seconds, 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    SYSTEMTIME time;
    CivilFromDays(days, time.wYear, time.wMonth, time.wDay);
    time.wHour = static_cast<int>(rest / 3600);
    time.wMinute = static_cast<int>(rest % 3600 / 60);
    time.wSecond = static_cast<int>(rest % 60);
    time.wMilliseconds = milliseconds;
    return time;
}

}  // namespace velqo
