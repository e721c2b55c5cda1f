/*
 * Checks time stamp conversions, current-time functions and generated identifiers. Conversions are
 * compared with fixed calendar values while TZ is switched for the length of a test, which
 * separates functions tied to UTC+8 from those that follow the machine's zone. Functions that read
 * the clock are bracketed between two readings of the test's own.
 */
#include "libbedrock/identifiers.h"
#include "libbedrock/time_stamps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>

namespace velqo {
namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
public:
    // TZ belongs to the whole process, and the C library takes up the change through tzset(), so
    // both steps are needed here and again on restoring.
    explicit ScopedTimeZone(const char* zone)
    {
        // The text is copied, because the pointer from getenv may become invalid once setenv
        // changes the variable.
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all; the destructor then removes the variable, since an empty
    // TZ is not the same as none.
    std::optional<std::string> old_;
};

// One instant and its expected fields, with the full year and months counted from 1.
struct Calendar {
    int64_t stamp;
    int year, month, day, hour, minute, second;
};

// Wall-clock time of UTC+8.
const Calendar kUtc8[] = {
    {0, 1970, 1, 1, 8, 0, 0},
    {-1, 1970, 1, 1, 7, 59, 59},
    {1546272000, 2019, 1, 1, 0, 0, 0},   // 2018-12-31 16:00 UTC
    {1582905600, 2020, 2, 29, 0, 0, 0},  // leap day
    {2147483647, 2038, 1, 19, 11, 14, 7},
    {4102444800, 2100, 1, 1, 8, 0, 0},  // past 2038
};

class TimeZones : public ::testing::TestWithParam<const char*> {};

// The same table must hold in every zone, so the function may not depend on TZ.
TEST_P(TimeZones, TimeStampToTimeStructIsUtc8)
{
    ScopedTimeZone zone(GetParam());
    for (const Calendar& c : kUtc8) {
        const std::tm* t = TimeStampToTimeStruct(c.stamp);
        // Unlike the standard library's tm, this one carries the full year and a month from 1:
        // stamp 0 gives 1970 and 1, not 70 and 0.
        EXPECT_EQ(t->tm_year, c.year) << c.stamp;
        EXPECT_EQ(t->tm_mon, c.month) << c.stamp;
        EXPECT_EQ(t->tm_mday, c.day) << c.stamp;
        EXPECT_EQ(t->tm_hour, c.hour) << c.stamp;
        EXPECT_EQ(t->tm_min, c.minute) << c.stamp;
        EXPECT_EQ(t->tm_sec, c.second) << c.stamp;
    }
}

TEST_P(TimeZones, MillisecondTimeIsTheWallClockIn64Bits)
{
    ScopedTimeZone zone(GetParam());
    using namespace std::chrono;
    const auto now = [] {
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    };
    // The value must lie between two readings of the system clock, which holds however slowly the
    // test runs.
    const int64_t before = now();
    const uint64_t ms = getCurrentMillisecondTime();
    const int64_t after = now();
    EXPECT_GE(static_cast<int64_t>(ms), before);
    EXPECT_LE(static_cast<int64_t>(ms), after);
}

// Past 2038 a 32-bit count of seconds wraps; the instants here tell it.
TEST_P(TimeZones, MillisecondTimeAtHoldsPast2038)
{
    ScopedTimeZone zone(GetParam());
    const int64_t instants[] = {
        0,
        1700000000123,
        2147483647999,  // the last millisecond a signed 32-bit count reaches
        2147483648000,
        4102444800123,    // 2100-01-01
        253402300799999,  // 9999-12-31
    };
    for (const int64_t ms : instants)
        EXPECT_EQ(MillisecondTimeAt(ms), static_cast<uint64_t>(ms)) << ms;
}

// No daylight saving in either zone, so the wall clock round trip is exact.
INSTANTIATE_TEST_SUITE_P(Zones, TimeZones, ::testing::Values("UTC0", "CST-8", "EST5"));

TEST(TimeStamps, StampToStandardUsesLocalTime)
{
    // POSIX zone strings count hours west of UTC as positive, so "CST-8" is eight hours ahead of
    // it.
    ScopedTimeZone zone("CST-8");
    // Covers both ends of the 32-bit range. INT32_MIN is 1901-12-13 20:45:52 UTC, and eight hours
    // more carry it into the next day.
    const struct {
        int32_t seconds;
        StandardTime expected;
        const char* line;
    } cases[] = {
        {0, {1970, 1, 1, 8, 0, 0}, "0: 1970-01-01 08:00:00\n"},
        {2147483647, {2038, 1, 19, 11, 14, 7}, "2147483647: 2038-01-19 11:14:07\n"},
        {-1, {1970, 1, 1, 7, 59, 59}, "-1: 1970-01-01 07:59:59\n"},
        {INT32_MIN, {1901, 12, 14, 4, 45, 52}, "-2147483648: 1901-12-14 04:45:52\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        // The function prints its line as well as returning the fields, so the capture has to
        // start before this call.
        const StandardTime t = stamp_to_standard(c.seconds);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
        const int got[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
        const int want[] = {c.expected.year, c.expected.month,  c.expected.day,
                            c.expected.hour, c.expected.minute, c.expected.second};
        EXPECT_TRUE(std::equal(std::begin(got), std::end(got), std::begin(want))) << c.seconds;
    }
}

TEST(TimeStamps, StampToStandardFollowsTheMachineZone)
{
    ScopedTimeZone zone("UTC0");
    ::testing::internal::CaptureStdout();
    // The same stamp that reads 11:14:07 in UTC+8 must read 03:14:07 here. The printed line is
    // captured only to keep it out of the test output.
    const StandardTime t = stamp_to_standard(2147483647);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(t.year, 2038);
    EXPECT_EQ(t.day, 19);
    EXPECT_EQ(t.hour, 3);
    EXPECT_EQ(t.minute, 14);
    EXPECT_EQ(t.second, 7);
}

TEST(TimeStamps, TimestampTextsAreCurrentSeconds)
{
    const int64_t before = std::time(nullptr);
    const std::string text = GetTimestamp();
    const int64_t stamp = GetCurrentTimeStamp();
    const int64_t after = std::time(nullptr);
    // Digits only, with no leading zero or sign.
    EXPECT_TRUE(std::regex_match(text, std::regex("[1-9][0-9]*")));
    EXPECT_GE(std::stoll(text), before);
    EXPECT_LE(std::stoll(text), after);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    // Has no upper bound, because this call comes after the second clock reading.
    EXPECT_GE(std::stoll(GenerateTimeStamp()), before);
}

TEST(Identifiers, GuidFormatAndFreshness)
{
    // Braces are part of the form, and hex digits must be upper case.
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    const std::string a = CreateGuid();
    const std::string b = GetDeviceID();
    const std::string c = GetDeviceID();
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_TRUE(std::regex_match(b, form)) << b;
    EXPECT_NE(a, b);
    // Despite its name, GetDeviceID gives a new value on each call, so it cannot be used to
    // recognise a device again.
    EXPECT_NE(b, c);
}

// The lowest hex digit comes first: 0x1234ABCD is written D, C, B, A, 4, 3, 2, 1. The width is
// fixed at eight digits, so small values end in zeros.
TEST(Identifiers, HexStringIsLeastSignificantDigitFirst)
{
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "00000000"},
        {0x1234ABCD, "DCBA4321"},
        {-1, "FFFFFFFF"},
        {0x10000000FLL, "F0000000"},  // only the low 32 bits count
    };
    for (const auto& c : cases) {
        char out[12];
        std::fill(std::begin(out), std::end(out), 'x');
        ConvertLongToHexString(c.value, out);
        EXPECT_STREQ(out, c.text);
        // Eight digits and the terminator take indexes 0 to 8, so a caller needs 9 bytes and the
        // tenth stays untouched.
        EXPECT_EQ(out[9], 'x');
    }
}

}  // namespace
}  // namespace velqo
