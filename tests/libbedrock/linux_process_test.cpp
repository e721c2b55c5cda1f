/*
 * Checks finding, naming and ending processes by running real ones. The fixture copies sleep under
 * a name of its own, starts children from that copy and keeps their ids, so that TearDown can end
 * whatever a test left running. Starting and ending take a moment to show, hence the polling
 * loops, which give up after 500 short waits. One test needs root to start a process as another
 * user and is skipped otherwise.
 */
#include "libbedrock/linux_process.h"

#include "tests/support/test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace velqo {
namespace {

// Starts copies of sleep under a name no other process has.
class Sleepers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart. The name is also longer than the 15 characters
        // Linux keeps as a process's short name, so matching it takes the full name.
        name_ = "mirolan_sleeper_" + std::to_string(::getpid());
        path_ = (test::TestEnvironment::MakeFolder("sleepers") + "/").toStdString() + name_;
        // QFile::copy carries the permissions over, so the copy can be executed.
        ASSERT_TRUE(QFile::copy("/bin/sleep", QString::fromStdString(path_)));
    }

    void TearDown() override
    {
        // Holds only children not yet reaped, as Ended takes out the others; a reaped id could
        // already belong to a different process.
        for (pid_t pid : children_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    pid_t Start()
    {
        // The first argument is the process's own name; "30" makes a forgotten child end by itself
        // after half a minute.
        char* argv[] = {name_.data(), const_cast<char*>("30"), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawn(&pid, path_.c_str(), nullptr, nullptr, argv, environ), 0);
        children_.push_back(pid);
        // Wait until the exec is visible in /proc.
        for (int i = 0; i < 500 && !LinuxProcess().IsRunProcess(Name()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return pid;
    }

    // True once the child has ended (it is reaped then).
    bool Ended(pid_t pid)
    {
        for (int i = 0; i < 500; ++i) {
            // With WNOHANG, waitpid returns 0 while the child still runs and its id once it has
            // ended.
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                children_.erase(std::find(children_.begin(), children_.end(), pid));
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Widening byte by byte is enough because the name is plain ASCII.
    std::wstring Name() const { return std::wstring(name_.begin(), name_.end()); }

    std::string name_;
    std::string path_;
    std::vector<pid_t> children_;
};

TEST_F(Sleepers, FoundByExactNameOnly)
{
    const pid_t first = Start();
    const pid_t second = Start();
    LinuxProcess processes;

    EXPECT_TRUE(processes.IsRunProcess(Name()));
    std::wstring upper = Name();
    for (wchar_t& ch : upper)
        ch = towupper(ch);
    EXPECT_FALSE(processes.IsRunProcess(upper));
    EXPECT_FALSE(processes.IsRunProcess(Name().substr(0, 10)));

    // The 42 already in the list must stay in front: found ids are appended, in ascending order.
    std::list<uint32_t> ids{42};
    EXPECT_TRUE(processes.GetProcessIdByProcessName(Name(), ids));
    EXPECT_EQ(
        ids, (std::list<uint32_t>{42, uint32_t(std::min(first, second)), uint32_t(std::max(first, second))}));

    std::list<std::wstring> names;
    EXPECT_TRUE(processes.GetProcessNameList(names));
    // The name list has one element per process, so two copies give the name twice.
    EXPECT_EQ(std::count(names.begin(), names.end(), Name()), 2);

    std::wstring name = L"unchanged";
    EXPECT_TRUE(processes.GetProcessNameByProcessId(first, name));
    EXPECT_EQ(name, Name());
    EXPECT_EQ(processes.GetParentProcessId(first), uint32_t(::getpid()));
}

TEST_F(Sleepers, EachKillEndsOneProcessInIdOrder)
{
    const pid_t a = Start();
    const pid_t b = Start();
    // The order is taken from the ids, as a process started later can get a lower id.
    const pid_t lower = std::min(a, b);
    const pid_t higher = std::max(a, b);
    LinuxProcess processes;

    EXPECT_TRUE(processes.KillProcess(Name()));
    EXPECT_TRUE(Ended(lower));
    // A result of 0 means the child has not ended, so the first kill took just one process.
    EXPECT_EQ(::waitpid(higher, nullptr, WNOHANG), 0) << "the second copy must still run";
    EXPECT_TRUE(processes.IsRunProcess(Name()));

    EXPECT_TRUE(processes.KillProcess(Name()));
    EXPECT_TRUE(Ended(higher));
    EXPECT_FALSE(processes.IsRunProcess(Name()));

    EXPECT_TRUE(processes.KillProcess(Name())) << "nothing left to end is still a success";
}

TEST_F(Sleepers, EndedProcessesAreGone)
{
    const pid_t pid = Start();
    LinuxProcess processes;
    ::kill(pid, SIGKILL);
    // A zombie has ended even before it is reaped.
    for (int i = 0; i < 500 && processes.IsRunProcess(Name()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The child is not reaped until Ended runs below, so up to here it is still in the process
    // table as a zombie and must not count as running.
    EXPECT_FALSE(processes.IsRunProcess(Name()));
    ASSERT_TRUE(Ended(pid));

    std::wstring name = L"unchanged";
    // With the id gone, the lookup fails, leaves the caller's string unchanged and reports 0 as
    // the parent.
    EXPECT_FALSE(processes.GetProcessNameByProcessId(pid, name));
    EXPECT_EQ(name, L"unchanged");
    EXPECT_EQ(processes.GetParentProcessId(pid), 0u);
}

TEST(LinuxProcess, NeverEndsAnotherUsersProcess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user needs root";
    // A folder another user can execute from.
    char folder[] = "/tmp/mirolan-other-XXXXXX";
    // mkdtemp fills in the X characters in place and makes a folder only its owner can enter, so
    // the mode is widened afterwards.
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ::chmod(folder, 0755);
    const std::string name = "mirolan_other_" + std::to_string(::getpid());
    const std::string path = std::string(folder) + "/" + name;
    ASSERT_TRUE(QFile::copy("/bin/sleep", QString::fromStdString(path)));
    ::chmod(path.c_str(), 0755);

    // A plain fork is used because the child must change its user between fork and exec.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            ::execl(path.c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::wstring wide(name.begin(), name.end());
    LinuxProcess processes;
    for (int i = 0; i < 500 && !processes.IsRunProcess(wide); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(processes.IsRunProcess(wide));

    // The call reports success although the process must live on, so the result alone does not
    // prove that anything ended.
    EXPECT_TRUE(processes.KillProcess(wide));
    // Gives a signal time to act; checked at once, a dying process could still look alive.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "another user's process must survive";

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::unlink(path.c_str());
    ::rmdir(folder);
}

TEST(LinuxProcess, ParentOfThisProcess)
{
    LinuxProcess processes;
    EXPECT_EQ(processes.GetParentProcessId(::getpid()), uint32_t(::getppid()));
    std::wstring name;
    EXPECT_TRUE(processes.GetProcessNameByProcessId(::getpid(), name));
    EXPECT_EQ(name, L"libbedrock_tests");
    // WindowsProcess has to answer the same call and find the same running program.
    WindowsProcess same_class;
    EXPECT_TRUE(same_class.IsRunProcess(L"libbedrock_tests"));
}

}  // namespace
}  // namespace velqo
