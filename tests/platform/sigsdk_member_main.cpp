// A signalling member in a process of its own, for tests that kill it:
// logs in, joins the channel, prints "joined" and waits to be killed.
#include "platform/sigsdk/signal_instance.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

// Turns the login and join callbacks into one number that main blocks on: 0 at first, 1 once
// logged in, 2 once joined, -1 when either fails. Wait gives main its turn, so the join is asked
// for only after the login succeeded.
class Joined : public velqo::sigsdk::ICallBack {
public:
    void OnLoginSuccess(uint32_t, int) override { Set(1); }
    void OnLoginFailed(int) override { Set(-1); }
    void OnChannelJoined(const char*, size_t) override { Set(2); }
    void OnChannelJoinFailed(const char*, size_t, int) override { Set(-1); }

    int Wait(int beyond)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The state is checked before sleeping, so a callback that ran earlier is not missed:
        // Wait(0) returns 1 at once if the login is already through.
        changed_.wait(lock, [&] { return state_ > beyond || state_ < 0; });
        return state_;
    }

private:
    void Set(int state)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = state;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int state_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s port account key channel\n", argv[0]);
        return 2;
    }
    velqo::sigsdk::SignalOptions options;
    options.port = std::atoi(argv[1]);
    const std::string account = argv[2], key = argv[3], channel = argv[4];
    velqo::sigsdk::SignalInstance instance("app", options);
    Joined joined;
    // Set before Login, so that its outcome has somewhere to go.
    instance.SetCallback(&joined);
    instance.Login("app", 3, account.data(), account.size(), key.data(), key.size(), 0, "", 0,
                   std::chrono::seconds(5), 3);
    if (joined.Wait(0) < 0)
        return 1;
    instance.ChannelJoin(channel.data(), channel.size());
    if (joined.Wait(1) < 0)
        return 1;
    std::printf("joined\n");
    // Into a pipe stdout is fully buffered, and a killed process flushes nothing: without this the
    // line might never reach the reader.
    std::fflush(stdout);
    // pause returns after a handled signal, hence the loop.
    while (true)
        ::pause();
}
