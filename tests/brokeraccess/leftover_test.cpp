// What a test process starts ends with it: a test process killed outright
// leaves neither its broker nor its devserver behind.
#include "tests/support/dev_server_process.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velqo::test {
namespace {

constexpr char kPidFileVariable[] = "MIROLAN_LEFTOVER_PID_FILE";

// Gone, or a zombie nobody reaps: the process runs no more. Reaped when it
// became a child of this process.
bool Ended(qint64 pid)
{
    ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int name_end = line.lastIndexOf(')');
    return name_end < 0 || line.mid(name_end + 2, 1) == "Z";
}

// While it lives, the orphans of this process's children come to it, which
// reaps them: no zombie stays where the system's first process reaps none.
struct AdoptingOrphans {
    AdoptingOrphans() : on(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {}
    ~AdoptingOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    AdoptingOrphans(const AdoptingOrphans&) = delete;
    AdoptingOrphans& operator=(const AdoptingOrphans&) = delete;
    const bool on;
};

// Runs only as the child of the test below (gtest leaves it out otherwise):
// starts a broker and a devserver, names them, then waits to be killed.
TEST(LeftoverChild, DISABLED_StartsABrokerAndADevserverThenWaits)
{
    const QString pid_file = qEnvironmentVariable(kPidFileVariable);
    ASSERT_FALSE(pid_file.isEmpty());
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Start()) << broker.Error();
    DevServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    QSaveFile file(pid_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("%1\n%2\n%3\n")
                   .arg(broker.Pid())
                   .arg(server.Pid())
                   .arg(QString::fromStdString(broker.Folder()))
                   .toUtf8());
    ASSERT_TRUE(file.commit());
    for (;;)
        ::pause();
}

TEST(Leftovers, TheBrokerAndTheDevserverOfAKilledTestProcessEndWithIt)
{
    const QString pid_file = TestEnvironment::MakeFolder(QStringLiteral("leftovers")) + "/pids";
    const AdoptingOrphans adopting;
    ASSERT_TRUE(adopting.on);
    QProcess child;  // its output on pipes, as under ctest
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kPidFileVariable, pid_file);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=LeftoverChild.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(
        WaitUntil([&] { return QFile::exists(pid_file) || child.state() == QProcess::NotRunning; }, 60000));
    ASSERT_TRUE(QFile::exists(pid_file)) << child.readAll().toStdString();
    QFile file(pid_file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    ASSERT_GE(lines.size(), 3);
    const qint64 broker = lines[0].toLongLong();
    const qint64 server = lines[1].toLongLong();
    ASSERT_GT(broker, 0);
    ASSERT_GT(server, 0);
    EXPECT_FALSE(Ended(broker));
    EXPECT_FALSE(Ended(server));

    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_TRUE(WaitUntil([&] { return Ended(broker); }, 10000)) << "the broker outlived its test";
    EXPECT_TRUE(WaitUntil([&] { return Ended(server); }, 10000)) << "the devserver outlived its test";
    for (qint64 pid : {broker, server}) {
        if (!Ended(pid)) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            WaitUntil([&] { return Ended(pid); });
        }
    }
    QDir(lines[2]).removeRecursively();  // the killed child could not remove it
}

}  // namespace
}  // namespace velqo::test
