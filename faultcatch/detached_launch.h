#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace velqo {

// A program start prepared in advance and carried out from a signal handler:
// only _Fork, setsid, sigprocmask, close and execve run at the start. The
// program gets a session of its own (it outlives its starter), no blocked
// signals, only the standard streams, the starter's environment and working
// folder.
class DetachedLaunch {
public:
    static constexpr size_t kMaxArguments = 8;

    DetachedLaunch() = default;
    // More than kMaxArguments arguments are cut.
    DetachedLaunch(std::string program, std::vector<std::string> arguments);

    // The new process's id, or -1 when none could be made. Never waits.
    pid_t Start() const;

    const std::string& Program() const { return program_; }
    const std::vector<std::string>& Arguments() const { return arguments_; }

private:
    [[noreturn]] void RunChild(const char* const* argv) const;

    std::string program_;
    std::vector<std::string> arguments_;
    int max_files_ = 1024;
};

}  // namespace velqo
