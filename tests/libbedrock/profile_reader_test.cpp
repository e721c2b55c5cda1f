// update.ini comes from a download folder: whatever sits at its path, the
// reader must come back at once and with bounded memory.
#include "libbedrock/profile_reader.h"

#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROFILE_READER_TEST_ASAN 1
#endif
#endif

namespace velqo {
namespace {

enum class ChildEnd { kEmpty, kValue, kCrashed, kHung };

const char* Describe(ChildEnd end)
{
    switch (end) {
        case ChildEnd::kEmpty:
            return "returned an empty value";
        case ChildEnd::kValue:
            return "returned a value";
        case ChildEnd::kCrashed:
            return "failed (out of memory?)";
        case ChildEnd::kHung:
            return "was still reading after 5 s";
    }
    return "?";
}

// Reads the version in a child process with 512 MiB of address space, so a
// reader that blocks or reads without end fails the test instead of hanging
// or exhausting the machine. The sanitizer build has reserved far more than
// that for its shadow memory already, so a limit there only makes its
// allocator fail at random: the time limit alone guards that build.
ChildEnd ReadVersionInChild(const QString& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
#if !defined(PROFILE_READER_TEST_ASAN)
        const struct rlimit memory = {rlim_t(512) << 20, rlim_t(512) << 20};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        int code = 2;
        try {
            const QString value =
                ReadProfileString(path, QStringLiteral("Update"), QStringLiteral("version"));
            code = value.isEmpty() ? 0 : 3;
        } catch (...) {
        }
        ::_exit(code);  // never back into the test runner
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return ChildEnd::kHung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return ChildEnd::kEmpty;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return ChildEnd::kValue;
    return ChildEnd::kCrashed;
}

TEST(UpdateIniReader, SpecialFilesAreRefusedAtOnce)
{
    const QString folder = test::TestEnvironment::MakeFolder(QStringLiteral("special-ini"));
    const QString device = folder + "/device.ini";
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(device).constData()), 0);
    const QString lonely_fifo = folder + "/lonely.ini";
    ASSERT_EQ(::mkfifo(QFile::encodeName(lonely_fifo).constData(), 0600), 0);
    // A FIFO that a writer holds open with data waiting in it.
    const QString fed_fifo = folder + "/fed.ini";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fed_fifo).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(fed_fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const QByteArray fill = "[Update]\nversion=6.6.6.6\n" + QByteArray(4000, ';');
    while (::write(writer, fill.constData(), fill.size()) > 0) {
    }
    const QString subfolder = folder + "/folder.ini";
    ASSERT_TRUE(QDir().mkpath(subfolder));

    for (const QString& path : {device, lonely_fifo, fed_fifo, subfolder}) {
        const ChildEnd end = ReadVersionInChild(path);
        EXPECT_EQ(end, ChildEnd::kEmpty) << qPrintable(path) << ": the reader " << Describe(end);
    }
    ::close(writer);
}

TEST(UpdateIniReader, RegularFilesAndLinksToThemAreRead)
{
    const QString folder = test::TestEnvironment::MakeFolder(QStringLiteral("regular-ini"));
    const QString file = folder + "/update.ini";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("[Update]\nversion=2.0.1.9\n");
    out.close();
    const QString link = folder + "/linked.ini";
    ASSERT_EQ(::symlink("update.ini", QFile::encodeName(link).constData()), 0);

    EXPECT_EQ(ReadProfileString(file, "Update", "version"), QStringLiteral("2.0.1.9"));
    EXPECT_EQ(ReadProfileString(link, "Update", "version"), QStringLiteral("2.0.1.9"));
    EXPECT_EQ(ReadVersionInChild(file), ChildEnd::kValue);

    // Past 4 MiB it is no profile file.
    ASSERT_TRUE(out.open(QIODevice::Append));
    out.write(QByteArray(4 << 20, ';'));
    out.close();
    EXPECT_EQ(ReadProfileString(file, "Update", "version"), QString());
}

}  // namespace
}  // namespace velqo
