/*
 * Checks looking up and killing processes by file name, probing a named semaphore, and the screen
 * size without a GUI application. The process test starts a real child under a unique name, waits
 * until it can be found, kills it and reaps it.
 */
#include "libbedrock/process_helpers.h"
#include "libbedrock/screen_size.h"

#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <semaphore.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace velqo {
namespace {

TEST(ProcessHelpers, FindsProcessesByFileName)
{
    EXPECT_TRUE(IsRunProcessEx(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_FALSE(IsRunProcessEx(QStringLiteral("mirolan_absent_%1").arg(::getpid())));
}

TEST(ProcessHelpers, KillProcessExEndsTheProcess)
{
    // The process id keeps the name unique, so the kill by name hits only this run's copy of
    // sleep.
    const QString name = QStringLiteral("mirolan_helper_sleeper_%1").arg(::getpid());
    const std::string path = (test::TestEnvironment::MakeFolder("helper_sleeper") + "/" + name).toStdString();
    ASSERT_TRUE(QFile::copy("/bin/sleep", QString::fromStdString(path)));
    std::string arg0 = name.toStdString();
    char* argv[] = {arg0.data(), const_cast<char*>("30"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    // The child may not be visible under its name at once; this waits up to 500 times 2 ms, about
    // a second.
    for (int i = 0; i < 500 && !IsRunProcessEx(name); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(IsRunProcessEx(name));

    EXPECT_TRUE(KillProcessEx(name));
    int status = 0;
    // A killed child stays in the process table until its parent reaps it, so this comes before
    // the check that the name is gone.
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    // Tells a death by signal from sleep ending normally after 30 s.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(IsRunProcessEx(name));
}

TEST(ProcessHelpers, ReleaseMutexByNameOnlyProbes)
{
    const QString name = QStringLiteral("mirolan_test_mutex_%1").arg(::getpid());
    // POSIX semaphore names start with a slash; the helper is given the name without it.
    const std::string posixName = "/" + name.toStdString();
    EXPECT_FALSE(ReleaseMutexByName(name));
    EXPECT_FALSE(ReleaseMutexByName(QString()));

    // O_EXCL makes the call fail if the name already exists, so the value read below starts from
    // the 1 set here.
    sem_t* sem = sem_open(posixName.c_str(), O_CREAT | O_EXCL, 0600, 1);
    ASSERT_NE(sem, SEM_FAILED);
    EXPECT_TRUE(ReleaseMutexByName(name));
    // Neither taken, posted nor removed.
    int value = -1;
    EXPECT_EQ(sem_getvalue(sem, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(ReleaseMutexByName(name));
    sem_close(sem);
    sem_unlink(posixName.c_str());
    // Once unlinked, the name can no longer be opened.
    EXPECT_FALSE(ReleaseMutexByName(name));
}

TEST(ScreenSize, WithoutGuiApplicationIsZero)
{
    EXPECT_EQ(GetScreenSize(), "0*0");
}

}  // namespace
}  // namespace velqo
