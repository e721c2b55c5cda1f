#include "tests/support/process_group_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <climits>
#include <initializer_list>

namespace velqo::test {

namespace {

pid_t g_group = 0;

void PassOn(int signal_number)
{
    ::kill(-g_group, signal_number);
}

// The watcher: it holds the read end of a pipe whose only write end lives in
// the test process (close-on-exec, so no child keeps it), and so reads its
// end of file once the test process has gone.
[[noreturn]] void Watch(int read_end, bool pass_on_signals)
{
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd)
        ::dup2(null, fd);
    // No inherited descriptor stays open here: a pipe ctest reads must end
    // with the test.
    if (read_end > 3)
        ::close_range(3, static_cast<unsigned>(read_end) - 1, 0);
    ::close_range(static_cast<unsigned>(read_end) + 1, UINT_MAX, 0);

    if (pass_on_signals) {
        struct sigaction pass_on = {};
        pass_on.sa_handler = PassOn;
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            ::sigaction(signal_number, &pass_on, nullptr);
    }

    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(read_end, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    ::kill(-g_group, SIGKILL);
    ::_exit(0);
}

bool OnTerminal()
{
    return ::isatty(STDOUT_FILENO) || ::isatty(STDERR_FILENO);
}

}  // namespace

void ProcessGroupGuard::Install(Launcher launcher)
{
    if (g_group != 0 || OnTerminal())
        return;
    // A process started as a group leader (by a shell's job control, say)
    // keeps its group, and the watcher is one of it.
    const bool leads = ::getpgrp() == ::getpid();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    g_group = ::getpid();  // the group this process is about to lead
    // The watcher is forked first, so it stays in the group that terminal
    // signals reach; twice forked, so it is nobody's child here and a test
    // waiting for its own children never meets it.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(ends[1]);
        if (::fork() == 0)
            Watch(ends[0], !leads);
        ::_exit(0);
    }
    ::close(ends[0]);
    if (middle > 0)
        ::waitpid(middle, nullptr, 0);
    // ends[1] stays open for the whole life of the process, on purpose.
    if (!leads)
        ::setpgid(0, 0);
    // The test ends with what started it: ctest's time-out kills the
    // launcher it runs under (xvfb-run), never the test itself.
    if (launcher == Launcher::kEndsProcess) {
        const pid_t parent = ::getppid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::raise(SIGKILL);
    }
    // Out of the terminal's foreground group, a read of the terminal would
    // stop the process: nothing of a test reads it.
    if (::isatty(STDIN_FILENO)) {
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
}

}  // namespace velqo::test
