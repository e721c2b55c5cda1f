// What a test process starts ends with it: a test process killed outright,
// or whose launcher is killed, leaves neither its broker nor its devserver
// behind.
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
// starts a broker and a devserver, names them and itself, then waits to be
// killed.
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
    file.write(QStringLiteral("%1\n%2\n%3\n%4\n")
                   .arg(broker.Pid())
                   .arg(server.Pid())
                   .arg(QCoreApplication::applicationPid())
                   .arg(QString::fromStdString(broker.Folder()))
                   .toUtf8());
    ASSERT_TRUE(file.commit());
    for (;;)
        ::pause();
}

// The test process killed outright (a crash), or the launcher it runs under
// killed (ctest's time-out kills xvfb-run, not the test below it): the test
// process, its broker and its devserver all end.
TEST(Leftovers, TheBrokerAndTheDevserverOfAKilledTestProcessEndWithIt)
{
    const AdoptingOrphans adopting;
    ASSERT_TRUE(adopting.on);
    for (const bool through_launcher : {false, true}) {
        SCOPED_TRACE(through_launcher ? "launcher killed" : "test process killed");
        const QString pid_file =
            TestEnvironment::MakeFolder(QStringLiteral("leftovers-%1").arg(through_launcher)) + "/pids";
        QProcess child;  // its output on pipes, as under ctest
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kPidFileVariable, pid_file);
        child.setProcessEnvironment(environment);
        const QStringList test = {QCoreApplication::applicationFilePath(), "--gtest_filter=LeftoverChild.*",
                                  "--gtest_also_run_disabled_tests"};
        if (through_launcher)  // a shell that stays the test's parent
            child.start("/bin/sh", QStringList{"-c", "\"$0\" \"$@\"; exit $?"} + test);
        else
            child.start(test.first(), test.mid(1));
        ASSERT_TRUE(WaitUntil(
            [&] { return QFile::exists(pid_file) || child.state() == QProcess::NotRunning; }, 60000));
        ASSERT_TRUE(QFile::exists(pid_file)) << child.readAll().toStdString();
        QFile file(pid_file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        ASSERT_GE(lines.size(), 4);
        const std::pair<qint64, const char*> started[] = {{lines[0].toLongLong(), "the broker"},
                                                          {lines[1].toLongLong(), "the devserver"},
                                                          {lines[2].toLongLong(), "the test process"}};
        for (const auto& [pid, name] : started) {
            ASSERT_GT(pid, 0) << name;
            EXPECT_FALSE(Ended(pid)) << name;
        }

        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        for (const auto& [pid, name] : started)
            EXPECT_TRUE(WaitUntil([pid = pid] { return Ended(pid); }, 10000)) << name << " outlived the test";
        for (const auto& [pid, name] : started) {
            if (!Ended(pid)) {
                ::kill(static_cast<pid_t>(pid), SIGKILL);
                WaitUntil([pid = pid] { return Ended(pid); });
            }
        }
        QDir(lines[3]).removeRecursively();  // the killed child could not remove it
    }
}

}  // namespace
}  // namespace velqo::test
