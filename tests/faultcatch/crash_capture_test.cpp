// Whole crashes: a helper program installs the handler as the client does
// and crashes; the dump it leaves and the sender it starts are checked. The
// test process adopts the helper's orphans (child subreaper), so every
// sender started is counted once it has ended.
#include "tests/support/test_environment.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace velqo::test {
namespace {

// Limit in milliseconds for each single wait, not for a whole run.
constexpr int kWaitMs = 20000;
// The helper runs 8 hours east of UTC, so a dump name in UTC would show.
constexpr char kZone[] = "TZ=CST-8";
// In a POSIX TZ value the sign counts hours west of Greenwich, so "CST-8" lies 28800 seconds ahead
// of UTC. Change the two together.
constexpr qint64 kZoneOffsetSeconds = 8 * 3600;
// The sender must receive exactly these bytes as its last argument, indentation and final line
// break included.
const QByteArray kCommandJson =
    "{\n    \"module\": \"mirolan.exe\",\n    \"token\": \"qomel\",\n    \"version\": \"2.0.1.0\"\n}\n";

// What one run gave. The status is the raw waitpid value, to be read with the W macros, and the
// two times enclose the helper's life but not the reaping of its senders.
struct Outcome {
    pid_t pid = -1;
    int status = -1;
    int orphans_reaped = 0;
    QDateTime started_utc;
    QDateTime ended_utc;
};

struct DumpName {
    QString version;
    QDateTime local_time;
    qint64 pid = 0;
    qint64 tid = 0;
};

// An unreadable file gives the same empty result as an empty one, so a missing file shows up as a
// failed comparison in the caller.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits for a child of this process without blocking for good; -1 on time-out.
pid_t WaitForChild(pid_t which, int* status, int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // With WNOHANG the result is 0 while children exist but none has ended, the pid once one
        // is reaped, and -1 on an error such as having no children. Callers cannot tell that -1
        // from the time-out.
        const pid_t done = ::waitpid(which, status, WNOHANG);
        if (done != 0)
            return done;
        if (timer.elapsed() > timeout_ms)
            return -1;
        QThread::msleep(2);
    }
}

class CrashCaptureTest : public ::testing::Test {
protected:
    // Without this, a sender whose parent has died would pass to another process, and waitpid(-1)
    // here would not see it. The setting holds for the whole test process.
    static void SetUpTestSuite() { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

    void SetUp() override
    {
        // gtest makes a new fixture object for each test, so the counter is static; it gives every
        // test its own three folders, with no dumps or argv files from another test.
        const QString round = QString::number(++round_);
        program_ = TestEnvironment::MakeFolder("program_" + round);
        appdata_ = TestEnvironment::MakeFolder("appdata_" + round);
        work_ = TestEnvironment::MakeFolder("work_" + round);
        UseHelper(MIROLAN_CRASH_HELPER);
        ASSERT_TRUE(QFile::copy(MIROLAN_FAKE_MAILER, program_ + "/faultmailer"));
    }

    void UseHelper(const char* built)
    {
        // QFile::copy does not overwrite, so the helper from SetUp has to go before another build
        // takes its place. On the first call there is nothing to remove, and that result is
        // ignored.
        QFile::remove(program_ + "/crash_helper");
        // Each build gets the same file name, because the dump name starts with it and
        // ParseDumpName expects "crash_helper".
        ASSERT_TRUE(QFile::copy(built, program_ + "/crash_helper"));
    }

    QString CrashFolder() const { return appdata_ + "/mirolan/crash_reports"; }

    // Starts the helper in work_ with its own APPDATA and zone, waits for it to end, then reaps
    // what it left behind. Arguments and environment are built before the fork, so that the child
    // has nothing to allocate: another thread of the test process could hold the heap lock at that
    // moment.
    Outcome Run(const std::string& handler, const std::string& crash)
    {
        const std::string program = (program_ + "/crash_helper").toStdString();
        const std::string folder = work_.toStdString();
        std::vector<std::string> texts{"APPDATA=" + appdata_.toStdString(), kZone};
        for (char** entry = environ; *entry; ++entry) {
            // Inherited values of the two variables are left out, since with two entries of one
            // name it would be unclear which one the helper reads.
            const std::string text = *entry;
            if (text.rfind("APPDATA=", 0) != 0 && text.rfind("TZ=", 0) != 0)
                texts.push_back(text);
        }
        // The pointers are taken once texts has stopped growing; a later push_back could move the
        // strings and leave them dangling.
        std::vector<char*> env;
        for (std::string& text : texts)
            env.push_back(text.data());
        env.push_back(nullptr);
        std::string args[] = {program, handler, crash};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};

        Outcome outcome;
        outcome.started_utc = QDateTime::currentDateTimeUtc();
        outcome.pid = ::fork();
        // The child either becomes the helper or leaves with 126 when chdir or execve fails. _exit
        // keeps it from running the exit handlers and flushing the buffers it copied from the test
        // process.
        if (outcome.pid == 0) {
            if (::chdir(folder.c_str()) == 0)
                ::execve(program.c_str(), argv, env.data());
            ::_exit(126);
        }
        // A helper that hangs is killed and reaped here, so that the loop below does not count it
        // as an orphan.
        if (WaitForChild(outcome.pid, &outcome.status, kWaitMs) != outcome.pid) {
            ::kill(outcome.pid, SIGKILL);
            ::waitpid(outcome.pid, nullptr, 0);
            ADD_FAILURE() << "the crashing program did not end";
        }
        outcome.ended_utc = QDateTime::currentDateTimeUtc();
        // Senders were started before the helper ended and are ours now.
        int status = 0;
        for (;;) {
            // The count ends when waitpid reports that no child is left, or when 20 seconds pass
            // without one ending. Each reaped child starts a new wait.
            const pid_t orphan = WaitForChild(-1, &status, kWaitMs);
            if (orphan <= 0)
                break;
            ++outcome.orphans_reaped;
        }
        return outcome;
    }

    QStringList Dumps() const { return QDir(CrashFolder()).entryList({"*.dmp"}, QDir::Files, QDir::Name); }
    QStringList SenderStarts() const
    {
        // The name filter also matches "argv.123.part", which the mailer has not finished writing;
        // the expression keeps only names that end in the pid.
        return QDir(program_).entryList({"argv.*"}, QDir::Files).filter(QRegularExpression("^argv\\.\\d+$"));
    }

    static DumpName ParseDumpName(const QString& name)
    {
        static const QRegularExpression pattern(
            "^crash_helper-(\\d+\\.\\d+\\.\\d+\\.\\d+)-(\\d{14})-(\\d+)-(\\d+)\\.dmp$");
        const QRegularExpressionMatch match = pattern.match(name);
        DumpName parsed;
        if (!match.hasMatch()) {
            ADD_FAILURE() << "unexpected dump name " << name.toStdString();
            return parsed;
        }
        parsed.version = match.captured(1);
        parsed.local_time = QDateTime::fromString(match.captured(2), "yyyyMMddHHmmss");
        // This changes the label and keeps the digits, so the test machine's own zone plays no
        // part. The value is still the helper's local time until ExpectTimeWithin takes the offset
        // off.
        parsed.local_time.setTimeSpec(Qt::UTC);
        parsed.pid = match.captured(3).toLongLong();
        parsed.tid = match.captured(4).toLongLong();
        return parsed;
    }

    // The name's time is the helper's local time (UTC+8) during the run.
    static void ExpectTimeWithin(const DumpName& name, const Outcome& outcome)
    {
        // A name that says 08:30 stands for 00:30 UTC. Whole seconds are compared because the name
        // has no fraction: a run started at 12:00:00.7 may rightly leave a dump named 12:00:00.
        const QDateTime utc = name.local_time.addSecs(-kZoneOffsetSeconds);
        EXPECT_GE(utc.toSecsSinceEpoch(), outcome.started_utc.toSecsSinceEpoch());
        EXPECT_LE(utc.toSecsSinceEpoch(), outcome.ended_utc.toSecsSinceEpoch());
    }

    static void ExpectQuietEnd(const Outcome& outcome, int signal)
    {
        // The helper must exit by itself with 128 plus the signal number, 139 for SIGSEGV (11),
        // and not be ended by the signal. The ASSERT leaves just this function; the calling test
        // goes on.
        ASSERT_TRUE(WIFEXITED(outcome.status)) << "ended by signal " << WTERMSIG(outcome.status);
        EXPECT_EQ(WEXITSTATUS(outcome.status), 128 + signal);
    }

    QString program_;
    QString appdata_;
    QString work_;
    static int round_;
};

int CrashCaptureTest::round_ = 0;

TEST_F(CrashCaptureTest, SegvLeavesOneDumpAndStartsTheSenderOnceWithItsExactArguments)
{
    const Outcome outcome = Run("faultmailer", "segv");
    ExpectQuietEnd(outcome, SIGSEGV);

    const QStringList dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1);
    const DumpName name = ParseDumpName(dumps.first());
    EXPECT_EQ(name.version, "0.0.0.0") << "the helper carries no version marker";
    EXPECT_EQ(name.pid, outcome.pid);
    // On Linux the main thread's id equals the process id.
    EXPECT_EQ(name.tid, outcome.pid) << "the main thread crashed";
    ExpectTimeWithin(name, outcome);

    const QByteArray dump = ReadAll(CrashFolder() + "/" + dumps.first());
    EXPECT_TRUE(dump.startsWith("MIROLAN CRASH DUMP 1\n"));
    EXPECT_TRUE(dump.contains("\nsignal: 11 SIGSEGV\n"));
    // The helper writes through a null pointer, so the faulting address is zero.
    EXPECT_TRUE(dump.contains("\naddress: 0x0000000000000000\n"));
    EXPECT_TRUE(dump.contains("\nregisters:\n"));
    EXPECT_TRUE(dump.contains("CrashBySegv")) << "the backtrace names the crashing function";
    EXPECT_TRUE(dump.contains("\nmaps:\n"));
    EXPECT_TRUE(dump.contains("/crash_helper\n")) << "the program's mapping is listed";
    // The closing line shows that the dump was written to its end.
    EXPECT_TRUE(dump.endsWith("\nend\n"));

    ASSERT_EQ(SenderStarts().size(), 1);
    EXPECT_EQ(outcome.orphans_reaped, 1) << "one sender process, nothing else";
    // Dropping the five characters of "argv." leaves the sender's pid, which also names its info
    // file.
    const QString pid = SenderStarts().first().mid(5);
    // The mailer writes a NUL after each argument, the last one included, and its first argument
    // is the full path of the program.
    const QByteArray expected =
        (program_ + "/faultmailer").toUtf8() + '\0' + "-json" + '\0' + kCommandJson + '\0';
    EXPECT_EQ(ReadAll(program_ + "/argv." + pid), expected);
    // The sender must lead its own session, keep the helper's working folder and have SIGSEGV
    // unblocked. The last needs care, as a signal is normally blocked while its handler runs and a
    // blocked mask is kept across exec.
    EXPECT_EQ(ReadAll(program_ + "/info." + pid),
              "session_leader=1\ncwd=" + work_.toUtf8() + "\nsegv_blocked=0\n");
}

// One way to crash, with the signal it must be reported as, whether the crashing thread is the
// main one, and a text the dump must contain.
struct CrashCase {
    const char* crash;
    int signal;
    bool on_main_thread;
    const char* dump_text;
};

class CrashKindTest : public CrashCaptureTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashKindTest, OneDumpOneSenderAndAQuietEnd)
{
    const CrashCase& c = GetParam();
    const Outcome outcome = Run("faultmailer", c.crash);
    ExpectQuietEnd(outcome, c.signal);
    const QStringList dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1);
    const DumpName name = ParseDumpName(dumps.first());
    EXPECT_EQ(name.pid, outcome.pid);
    // Compares two truth values, so a worker's crash fails if the dump names the main thread, and
    // the other way round.
    EXPECT_EQ(name.tid == outcome.pid, c.on_main_thread);
    ExpectTimeWithin(name, outcome);
    const QByteArray dump = ReadAll(CrashFolder() + "/" + dumps.first());
    EXPECT_TRUE(dump.contains(c.dump_text)) << dump.left(600).toStdString();
    EXPECT_TRUE(dump.endsWith("\nend\n"));
    EXPECT_EQ(SenderStarts().size(), 1);
    EXPECT_EQ(outcome.orphans_reaped, 1);
}

// An uncaught exception counts as SIGABRT because std::terminate aborts, and running out of stack
// counts as SIGSEGV. In "two-threads" both threads crash, yet one dump and one sender are
// expected.
INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashKindTest,
    ::testing::Values(CrashCase{"fpe", SIGFPE, true, "\nsignal: 8 SIGFPE\n"},
                      CrashCase{"abort", SIGABRT, true, "\nsignal: 6 SIGABRT\n"},
                      CrashCase{"throw", SIGABRT, true,
                                "\ndescription: uncaught exception of type std::runtime_error: boom\n"},
                      CrashCase{"thread-throw", SIGABRT, false,
                                "\ndescription: uncaught exception of type std::logic_error: worker boom\n"},
                      CrashCase{"thread-segv", SIGSEGV, false, "\nsignal: 11 SIGSEGV\n"},
                      CrashCase{"two-threads", SIGSEGV, false, "CrashBySegv"},
                      CrashCase{"overflow", SIGSEGV, true, "Recurse"},
                      CrashCase{"thread-overflow", SIGSEGV, false, "Recurse"},
                      CrashCase{"std-thread-overflow", SIGSEGV, false, "Recurse"},
                      CrashCase{"qthread-overflow", SIGSEGV, false, "Recurse"},
                      CrashCase{"folder-removed", SIGSEGV, true, "CrashBySegv"}),
    [](const ::testing::TestParamInfo<CrashCase>& info) {
        // gtest takes only letters, digits and underscores in these names, so "thread-throw"
        // becomes "thread_throw".
        std::string name = info.param.crash;
        for (char& c : name)
            c = c == '-' ? '_' : c;
        return name;
    });

struct HandlerCase {
    const char* handler;
    int dumps;
    int senders;
};

class HandlerKindTest : public CrashCaptureTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(HandlerKindTest, TheLastManagersHandlerDecidesWhatACrashLeaves)
{
    const HandlerCase& c = GetParam();
    const Outcome outcome = Run(c.handler, "segv");
    // The exit code must be 139 in every case, also for the manager without a handler, which
    // leaves neither dump nor sender.
    ExpectQuietEnd(outcome, SIGSEGV);
    EXPECT_EQ(Dumps().size(), c.dumps);
    EXPECT_EQ(SenderStarts().size(), c.senders);
    EXPECT_EQ(outcome.orphans_reaped, c.senders);
}

// The two-manager cases are one pair in both orders: with faultmailer last there is a dump and a
// sender, with impl last there is neither, the same as for impl alone.
INSTANTIATE_TEST_SUITE_P(Handlers, HandlerKindTest,
                         ::testing::Values(HandlerCase{"impl", 0, 0}, HandlerCase{"moreinfo", 1, 0},
                                           HandlerCase{"none", 0, 0},
                                           HandlerCase{"impl-then-faultmailer", 1, 1},
                                           HandlerCase{"faultmailer-then-impl", 0, 0}),
                         [](const ::testing::TestParamInfo<HandlerCase>& info) {
                             std::string name = info.param.handler;
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

TEST_F(CrashCaptureTest, TheVersionComesFromTheProgramFilesMarker)
{
    UseHelper(MIROLAN_CRASH_HELPER_VERSIONED);
    Run("moreinfo", "segv");
    const QStringList dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1);
    EXPECT_EQ(ParseDumpName(dumps.first()).version, "2.0.1.0");
}

TEST_F(CrashCaptureTest, EarlierDumpsStayAndAMissingSenderChangesNothingElse)
{
    ASSERT_TRUE(QDir().mkpath(CrashFolder()));
    // The name fits the "*.dmp" filter, so Dumps must count two after the run.
    const QString earlier = CrashFolder() + "/crash_helper-0.0.0.0-20200101000000-1-1.dmp";
    {
        // The inner block closes the file, so its bytes are on disk before the helper starts.
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an earlier crash");
    }
    // With the program gone the launch fails only after the child process exists, so one orphan is
    // still expected below.
    ASSERT_TRUE(QFile::remove(program_ + "/faultmailer"));
    const Outcome outcome = Run("faultmailer", "segv");
    ExpectQuietEnd(outcome, SIGSEGV);
    EXPECT_EQ(Dumps().size(), 2);
    EXPECT_EQ(ReadAll(earlier), "an earlier crash");
    EXPECT_EQ(outcome.orphans_reaped, 1) << "the started child ends when the program is missing";
}

}  // namespace
}  // namespace velqo::test
