#include "faultcatch/detached_launch.h"

#include <algorithm>
#include <csignal>
#include <utility>

#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace velqo {

namespace {

constexpr long kFileLimitCap = 65536;

}  // namespace

DetachedLaunch::DetachedLaunch(std::string program, std::vector<std::string> arguments)
    : program_(std::move(program)), arguments_(std::move(arguments))
{
    if (arguments_.size() > kMaxArguments)
        arguments_.resize(kMaxArguments);
    const long limit = ::sysconf(_SC_OPEN_MAX);
    max_files_ = static_cast<int>(limit > 0 ? std::min(limit, kFileLimitCap) : 1024);
}

pid_t DetachedLaunch::Start() const
{
    if (program_.empty())
        return -1;
    const char* argv[kMaxArguments + 2] = {};
    argv[0] = program_.c_str();
    for (size_t i = 0; i < arguments_.size(); ++i)
        argv[i + 1] = arguments_[i].c_str();
    // _Fork runs no fork handlers, so it is safe inside a signal handler.
    const pid_t child = ::_Fork();
    if (child == 0)
        RunChild(argv);
    return child;
}

void DetachedLaunch::RunChild(const char* const* argv) const
{
    ::setsid();
    // The crash handler runs with the crash signals blocked; the sender must
    // not inherit that.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The crashed program's sockets, locks and files stay with it.
    if (::syscall(SYS_close_range, 3u, ~0u, 0u) != 0) {
        for (int file = 3; file < max_files_; ++file)
            ::close(file);
    }
    ::execve(argv[0], const_cast<char* const*>(argv), environ);
    ::_exit(127);
}

}  // namespace velqo
