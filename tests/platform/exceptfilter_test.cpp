// The signal-safe pieces of the crash layer, checked outside a crash.
#include "platform/exceptfilter/local_time.h"
#include "platform/exceptfilter/minidump_writer.h"
#include "platform/exceptfilter/signal_safe_text.h"
#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <vector>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace velqo {
namespace {

// The width counts digits only: -42 with width 4 gives -0042, the sign coming on top, and 0xbeef
// with width 8 gives 0x0000beef, the prefix not counted.
TEST(SignalSafeText, FormatsNumbersLikePrintfWithDigitWidths)
{
    char buffer[128];
    SignalSafeText text(buffer, sizeof(buffer));
    text.AppendDecimal(0).Append(' ').AppendDecimal(7, 4).Append(' ').AppendDecimal(-42, 4);
    // LLONG_MIN is the edge case here: its magnitude does not fit in a long long, so simply
    // negating it would overflow.
    text.Append(' ').AppendDecimal(LLONG_MIN).Append(' ').AppendDecimal(LLONG_MAX);
    text.Append(' ').AppendHex(0).Append(' ').AppendHex(0xbeef, 8).Append(' ').AppendHex(ULLONG_MAX, 16);
    char expected[128];
    std::snprintf(expected, sizeof(expected), "0 0007 -0042 %lld %lld 0x0 0x0000beef 0xffffffffffffffff",
                  LLONG_MIN, LLONG_MAX);
    EXPECT_STREQ(text.Text(), expected);
    EXPECT_FALSE(text.Overflowed());
}

TEST(SignalSafeText, DropsWhatDoesNotFitAndStaysTerminated)
{
    // Eight bytes hold seven characters and the terminator. "abcdef" takes six, so of 12345 only
    // the leading 1 gets in: a number is cut at the end of the buffer, not left out whole.
    char buffer[8];
    SignalSafeText text(buffer, sizeof(buffer));
    text.Append("abcdef").AppendDecimal(12345);
    EXPECT_STREQ(text.Text(), "abcdef1");
    EXPECT_EQ(text.Length(), 7u);
    EXPECT_TRUE(text.Overflowed());
    // Clearing resets the overflow mark along with the text, so the same buffer can be used again.
    text.Clear();
    EXPECT_STREQ(text.Text(), "");
    EXPECT_FALSE(text.Overflowed());
}

// Qt's calendar is the oracle, over four centuries either side of 1970 and
// the days around leap days.
TEST(LocalTime, CivilTimeAgreesWithQtsCalendar)
{
    // The edges picked by hand: the epoch and the second before it, the first and last second of
    // 29 February 2000, the start of 29 February 2024, the last seconds of 2099 and 9999, and the
    // first second of year 1.
    std::vector<int64_t> samples{0,          -1,         951782400,    951868799,
                                 1709164800, 4102444799, 253402300799, -62135596800};
    // A fixed seed gives the same samples on every run, so a failure can be repeated.
    uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The shift drops the low bits, the least random ones of such a generator, and the
        // subtraction yields times before 1970 as well.
        samples.push_back(static_cast<int64_t>(seed >> 30) % 25000000000ll - 12500000000ll);
    }
    for (int64_t seconds : samples) {
        // Read as UTC, so the machine's time zone has no part in the comparison.
        const QDateTime oracle = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        // The 5 is the milliseconds, which should come through unchanged whatever the seconds are.
        const SYSTEMTIME time = CivilTime(seconds, 5);
        ASSERT_EQ(time.wYear, oracle.date().year()) << seconds;
        ASSERT_EQ(time.wMonth, oracle.date().month()) << seconds;
        ASSERT_EQ(time.wDay, oracle.date().day()) << seconds;
        ASSERT_EQ(time.wHour, oracle.time().hour()) << seconds;
        ASSERT_EQ(time.wMinute, oracle.time().minute()) << seconds;
        ASSERT_EQ(time.wSecond, oracle.time().second()) << seconds;
        ASSERT_EQ(time.wMilliseconds, 5);
    }
}

// The clock is read between two readings of Qt's clock and has to lie between them. All three are
// compared in whole seconds, as the milliseconds are left out of the value built from it.
TEST(LocalTime, TheClockReadsLocalTimeWithThePreparedOffset)
{
    const QDateTime before = QDateTime::currentDateTime();
    // The offset is in seconds east of UTC, 7200 for UTC+2, and is prepared before the clock is
    // read.
    const long offset = PrepareLocalTimeOffset();
    EXPECT_EQ(offset, before.offsetFromUtc());
    SYSTEMTIME now;
    GetLocalTime(&now);
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime read(QDate(now.wYear, now.wMonth, now.wDay), QTime(now.wHour, now.wMinute, now.wSecond));
    EXPECT_GE(read.toSecsSinceEpoch(), before.toSecsSinceEpoch());
    EXPECT_LE(read.toSecsSinceEpoch(), after.toSecsSinceEpoch());
}

TEST(MiniDumpWriteDump, WithoutSignalDetailsStillWalksTheStackAndListsTheMaps)
{
    const QString path = test::TestEnvironment::MakeFolder("dump") + "/plain.dmp";
    // The writer takes a bare file descriptor, which the caller opens and closes.
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    // Only the signal and its description are filled in, as for an abort without details from the
    // system. That is why no code line is expected below.
    EXCEPTION_POINTERS pointers;
    pointers.signal = SIGABRT;
    pointers.description = "uncaught exception of type int";
    MINIDUMP_EXCEPTION_INFORMATION exception;
    exception.ThreadId = 77;
    exception.ExceptionPointers = &pointers;
    EXPECT_TRUE(MiniDumpWriteDump(1234, file, &exception));
    ::close(file);

    QFile dump(path);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray text = dump.readAll();
    // The backtrace heading follows the registers heading directly: without signal details no
    // register is listed. Process and thread are the numbers passed in, not those of the test.
    EXPECT_TRUE(
        text.startsWith("MIROLAN CRASH DUMP 1\nprocess: 1234\nthread: 77\nsignal: 6 SIGABRT\n"
                        "description: uncaught exception of type int\nregisters:\nbacktrace:\n#0 0x"))
        << text.left(300).toStdString();
    EXPECT_FALSE(text.contains("\ncode: ")) << "no signal details were given";
    EXPECT_TRUE(text.contains("MiniDumpWriteDump")) << "the walk starts in the writer";
    // A mapped file's path ends its line, so the line break after the program's path ties the
    // match to the list of maps.
    EXPECT_TRUE(text.contains(QFile::encodeName(QCoreApplication::applicationFilePath()) + "\n"));
    // The closing line shows that the dump was written to its end.
    EXPECT_TRUE(text.endsWith("\nend\n"));

    EXPECT_FALSE(MiniDumpWriteDump(1234, -1, &exception));
    // Opening /dev/full succeeds but each write to it fails as if the disk were full, so the
    // failure is met while writing. Where the device does not exist, this step is skipped.
    const int full = ::open("/dev/full", O_WRONLY);
    if (full >= 0) {
        EXPECT_FALSE(MiniDumpWriteDump(1234, full, nullptr)) << "a failed write is reported";
        ::close(full);
    }
}

}  // namespace
}  // namespace velqo
