#include "platform/remotetool/remote_tool_account.h"
#include "platform/remotetool/remote_tool_files.h"
#include "platform/remotetool/remote_tool_processes.h"
#include "platform/remotetool/tool_window.h"
#include "tests/platform/remote_tool_folder.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaType>
#include <QProcess>

#include <unistd.h>

namespace velqo {
namespace {

using test::RemoteToolFolder;
using test::TestEnvironment;
using test::WaitUntil;

TEST(RemoteToolFilesTest, ToolAndAccountLieInTheToolFolder)
{
    EXPECT_EQ(RemoteToolPath(QStringLiteral("/opt/mirolan")), QStringLiteral("/opt/mirolan/tool/tool"));
    // This folder ends in a slash, and the expected path still has a single one before "tool".
    EXPECT_EQ(RemoteToolAccountPath(QStringLiteral("/opt/mirolan/")),
              QStringLiteral("/opt/mirolan/tool/account"));
}

// One row of the account table: the file's bytes and what must be read from them. A pid of 0
// stands for a missing or unusable PID line.
struct AccountCase {
    const char* name;
    QByteArray bytes;
    qint64 pid;
    QString client_id;
    QString password;
};

TEST(RemoteToolAccountTest, ReadsWhatTheProgramWrote)
{
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("account_table"));
    // The "capped" row shows a cut only while kRemoteToolTextCap is below 1000, because left()
    // returns the whole string when asked for more than it holds.
    const QString long_text(1000, QLatin1Char('x'));
    const std::vector<AccountCase> cases = {
        {"plain", "PID=42\nClientID=123 456 789\nPassword=ab12\n", 42, "123 456 789", "ab12"},
        {"windows line ends", "PID=7\r\nClientID=1\r\nPassword=p\r\n", 7, "1", "p"},
        {"blanks kept", "ClientID= 12 \nPassword=a b\n", 0, " 12 ", "a b"},
        {"equals in a value", "Password=a=b\n", 0, "", "a=b"},
        {"no key, unknown keys, no equals", "=x\nName=y\nnothing\n", 0, "", ""},
        {"bad pid", "PID=abc\nClientID=5\n", 0, "5", ""},
        {"negative pid", "PID=-3\n", 0, "", ""},
        {"last line without end", "Password=zz", 0, "", "zz"},
        {"later value wins", "Password=a\nPassword=b\n", 0, "", "b"},
        {"UTF-8", QStringLiteral("Password=密码\n").toUtf8(), 0, "", QStringLiteral("密码")},
        {"capped", "ClientID=" + long_text.toUtf8() + "\nPassword=" + long_text.toUtf8() + "\n", 0,
         long_text.left(kRemoteToolTextCap), long_text.left(kRemoteToolTextCap)},
    };
    for (const AccountCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QStringLiteral("/account");
        ASSERT_TRUE(RemoteToolFolder::WriteFile(path, c.bytes));
        // Made anew for each row, so a value read for one row cannot make the next one pass.
        RemoteToolAccount account;
        ASSERT_TRUE(ReadRemoteToolAccount(path, &account));
        EXPECT_EQ(account.pid, c.pid);
        // QString's == treats null and empty as equal, so rows expecting "" do not tell an absent
        // key from an empty value.
        EXPECT_EQ(account.client_id, c.client_id);
        EXPECT_EQ(account.password, c.password);
    }
}

TEST(RemoteToolAccountTest, MissingOrOversizedFileIsNotRead)
{
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("account_refused"));
    RemoteToolAccount account;
    // Filled beforehand to show that a failed read also clears the account, so that a caller never
    // goes on with an old password.
    account.password = QStringLiteral("stale");
    EXPECT_FALSE(ReadRemoteToolAccount(folder + QStringLiteral("/none"), &account));
    EXPECT_TRUE(account.password.isEmpty());

    const QString big = folder + QStringLiteral("/big");
    // The first line takes 11 bytes, so the file is 11 bytes over the cap. That line is valid by
    // itself: an empty password afterwards shows that the file is refused whole, not read up to
    // the cap.
    ASSERT_TRUE(RemoteToolFolder::WriteFile(
        big, "Password=x\n" + QByteArray(static_cast<int>(kRemoteToolAccountFileCap), 'y')));
    EXPECT_FALSE(ReadRemoteToolAccount(big, &account));
    EXPECT_TRUE(account.password.isEmpty());
}

TEST(RemoteToolAccountTest, ClientIdIsAnUnsignedThirtyTwoBitNumber)
{
    // An expected -1 marks text that must be refused; qint64 has room for that mark beside the
    // whole quint32 range. 4294967295 is the largest value accepted and one more is refused.
    // Blanks, tabs and line ends are dropped, so "\t1 2\n" gives 12, but signs, hex and full-width
    // digits are not accepted.
    const std::vector<std::pair<QString, qint64>> cases = {
        {"4294967295", 4294967295LL},
        {"0", 0},
        {"007", 7},
        {"123 456 789", 123456789},
        {"\t1 2\n", 12},
        {"4294967296", -1},
        {"-1", -1},
        {"+5", -1},
        {"0xFFFFFFFF", -1},
        {"", -1},
        {"  ", -1},
        {"12a", -1},
        {"99999999999999999999", -1},
        {QStringLiteral("１２"), -1},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        quint32 value = 99;
        const bool ok = ParseRemoteToolClientId(text, &value);
        EXPECT_EQ(ok, expected >= 0);
        // The value is compared only after a successful parse; what a failed one leaves in it is
        // not laid down here.
        if (expected >= 0) {
            EXPECT_EQ(value, static_cast<quint32>(expected));
        }
    }
}

TEST(RemoteToolWindowTest, TypeIsKnownUnderItsWindowsName)
{
    // Must come before the lookup: QMetaType::type searches by name at run time and gives 0 for a
    // name nobody has registered.
    RegisterToolWindowType();
    EXPECT_EQ(QMetaType::type("HWND"), qMetaTypeId<HWND>());
}

class RemoteToolProcessTest : public ::testing::Test {
protected:
    // Returns 0 when the program does not start within five seconds, which the callers' ASSERT_GT
    // then reports.
    static qint64 StartCopy(QProcess& process, const RemoteToolFolder& folder)
    {
        process.start(folder.ToolPath(), QStringList());
        return process.waitForStarted(5000) ? process.processId() : 0;
    }
};

TEST_F(RemoteToolProcessTest, FindsAndEndsOnlyCopiesOfThisFoldersProgram)
{
    RemoteToolFolder ours(TestEnvironment::MakeFolder(QStringLiteral("proc_ours")), REMOTE_TOOL_FAKE);
    RemoteToolFolder other(TestEnvironment::MakeFolder(QStringLiteral("proc_other")), REMOTE_TOOL_FAKE);
    ASSERT_TRUE(ours.Installed());
    ASSERT_TRUE(other.Installed());
    QProcess first, second, foreign;
    const qint64 first_pid = StartCopy(first, ours);
    const qint64 second_pid = StartCopy(second, ours);
    // Same file name "tool", same bytes, another installation.
    const qint64 foreign_pid = StartCopy(foreign, other);
    ASSERT_GT(first_pid, 0);
    ASSERT_GT(second_pid, 0);
    ASSERT_GT(foreign_pid, 0);

    ASSERT_TRUE(WaitUntil([&] { return FindRemoteToolProcesses(ours.ToolPath()).size() == 2; }));
    EXPECT_TRUE(FindRemoteToolProcesses(ours.ToolPath()).contains(first_pid));
    EXPECT_TRUE(IsRemoteToolProcess(second_pid, ours.ToolPath()));
    EXPECT_FALSE(IsRemoteToolProcess(foreign_pid, ours.ToolPath()));
    EXPECT_FALSE(IsRemoteToolProcess(::getpid(), ours.ToolPath()));

    EXPECT_EQ(EndRemoteToolProcesses(ours.ToolPath()), 2);
    EXPECT_TRUE(FindRemoteToolProcesses(ours.ToolPath()).isEmpty());
    EXPECT_TRUE(first.waitForFinished(5000));
    EXPECT_TRUE(second.waitForFinished(5000));
    // With no behaviour file the copies pause for good, so only a signal ends them this soon, and
    // QProcess reports that as CrashExit.
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(foreign.state(), QProcess::Running);
    EXPECT_TRUE(IsRemoteToolProcess(foreign_pid, other.ToolPath()));

    // Nothing is left to end the second time, and an empty path must match no process at all
    // instead of every one.
    EXPECT_EQ(EndRemoteToolProcesses(ours.ToolPath()), 0);
    EXPECT_TRUE(FindRemoteToolProcesses(QString()).isEmpty());
    EXPECT_EQ(EndRemoteToolProcesses(QString()), 0);
    // Ended and waited for here, since QProcess warns when it is destroyed with its program still
    // running.
    foreign.kill();
    foreign.waitForFinished(5000);
}

TEST_F(RemoteToolProcessTest, FakeProgramWritesItsAccountAfterTheDelay)
{
    RemoteToolFolder folder(TestEnvironment::MakeFolder(QStringLiteral("proc_account")), REMOTE_TOOL_FAKE);
    // Has to be written before the start, as the program reads its behaviour just once.
    folder.SetBehaviour(QStringLiteral("123 456 789"), QStringLiteral("x1y2"), 30);
    QProcess process;
    const qint64 pid = StartCopy(process, folder);
    ASSERT_GT(pid, 0);
    RemoteToolAccount account;
    // Reading fails until the file is there. The program renames a finished file into place, so
    // the first read that succeeds already sees the id and the password.
    ASSERT_TRUE(WaitUntil([&] { return ReadRemoteToolAccount(folder.AccountPath(), &account); }));
    EXPECT_EQ(account.pid, pid);
    EXPECT_EQ(account.client_id, QStringLiteral("123 456 789"));
    EXPECT_EQ(account.password, QStringLiteral("x1y2"));
    // The start is logged before the account is written, so the log needs no waiting of its own.
    EXPECT_EQ(folder.Starts(), QList<qint64>{pid});
    process.kill();
    process.waitForFinished(5000);
}

}  // namespace
}  // namespace velqo
