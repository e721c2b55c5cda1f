#pragma once

#include "tools/turnaccess/turn_files.h"

#include <sys/types.h>

#include <string>

namespace velqo::test {

// A private coturn relay for one test, from the files turnaccess writes, in
// its own folder under /tmp. Stopped by its pid, never by name.
class TurnRelay {
public:
    TurnRelay();
    ~TurnRelay();
    TurnRelay(const TurnRelay&) = delete;
    TurnRelay& operator=(const TurnRelay&) = delete;

    // Starts it on loopback (a free port unless settings name one), with the
    // STUN service beside it when settings name a STUN port, and waits until
    // it answers; false with the reason in Error(). prefix runs before it
    // (such as "ip netns exec <name>"), empty for none.
    bool Start(turnaccess::TurnSettings settings, const std::vector<std::string>& prefix = {});
    void Stop();

    // A port free on loopback for UDP and TCP at once (the relay listens on
    // both); 0 when none was found.
    static int FreePort();

    int Port() const { return settings_.port; }
    const std::string& Error() const { return error_; }
    // The end of its log (all of it for tail_chars 0).
    std::string Log(int tail_chars = 2000) const;

private:
    bool Launch(const turnaccess::TurnSettings& settings, const std::vector<std::string>& prefix);

    std::string folder_;
    turnaccess::TurnSettings settings_;
    pid_t pid_ = 0;
    pid_t stun_pid_ = 0;  // the STUN service beside it, when asked for
    std::string error_;
};

}  // namespace velqo::test
