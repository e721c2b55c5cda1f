#include "tools/devserver/server_runner.h"

#include "tools/devserver/dev_server.h"
#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/heartbeat_server.h"
#include "tools/devserver/seed_data.h"

#include <QDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

namespace velqo {

namespace {

// Long enough for a lesson and its running late; the relay refuses them
// after, and a new admission brings new ones.
constexpr std::chrono::hours kTurnCredentialLifetime{4};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "devserver: %s\n", message.c_str());
    return 1;
}

sigset_t StopSignals()
{
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    return stop_signals;
}

// Every connection, idle or slow, holds a descriptor: allow as many as the
// system lets this process have.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

bool PrepareFolder(const DataFolder& folder, std::string& error)
{
    QDir(QString::fromStdString(folder.Temporary())).removeRecursively();
    for (const std::string& path : {folder.root, folder.Files(), folder.Temporary()}) {
        if (!QDir().mkpath(QString::fromStdString(path))) {
            error = "cannot make " + path;
            return false;
        }
    }
    return true;
}

// Serves on this thread; a second thread waits for a stop signal. The
// stop_signals are blocked first, so every thread the server starts inherits
// that and only the waiting thread ever takes them.
int Serve(DevServer& server)
{
    const sigset_t stop_signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::thread waiter([&server, stop_signals] {
        int taken = 0;
        sigwait(&stop_signals, &taken);
        server.Stop();
    });
    const bool served = server.Run();
    pthread_kill(waiter.native_handle(), SIGTERM);  // wakes the waiter if serving ended by itself
    waiter.join();
    if (server.LeftWorkBehind()) {
        // A handler still at work (an Office conversion) is not waited for:
        // a stop ends the process within its bound, whatever callers asked.
        std::fputs("devserver: stopped with a handler still at work\n", stderr);
        std::fflush(stdout);
        std::_Exit(served ? 0 : 1);
    }
    return served ? 0 : Fail("serving stopped with an error");
}

}  // namespace

int RunDevServer(const ServerOptions& options, BrokerAccess& broker)
{
    const DataFolder folder{QDir(QString::fromStdString(options.data_folder)).absolutePath().toStdString()};
    const ServerClock clock = options.now ? ServerClock(*options.now) : ServerClock();
    DevStore store;
    std::string error;
    RaiseDescriptorLimit();
    if (!PrepareFolder(folder, error))
        return Fail(error);
    try {
        store.Open(folder.Database());
        store.SetSessionIdleLimit(std::chrono::seconds(options.session_idle_seconds));
        SeedData::Prepare(store, folder, clock);
    } catch (const std::exception& failure) {
        return Fail(failure.what());
    }
    LessonAccessIssuer access(store.Meta("secret"));
    if (!options.turn_secret.empty())
        access.IssueTurnCredentials(options.turn_secret, kTurnCredentialLifetime);
    LessonAttendance attendance;
    LoginThrottle throttle;
    DevServer server(
        ServerContext{store, clock, access, broker, attendance, throttle, folder, 0, options.public_name},
        RouteTable::Standard(), options.limits);
    const int port = server.Bind(options.listen_host, options.port);
    if (port < 0)
        return Fail("cannot listen on " + options.listen_host + ":" + std::to_string(options.port));
    // The heartbeat's thread must not take the stop signals either.
    const sigset_t stop_signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    HeartbeatServer heartbeat(store, options.heartbeat_elsewhere, &attendance);
    const int heartbeat_port = heartbeat.Bind(options.heartbeat_port, options.heartbeat_host);
    if (heartbeat_port < 0 || !heartbeat.Start())
        return Fail("cannot listen on " + options.heartbeat_host + ":" +
                    std::to_string(options.heartbeat_port) + " for heartbeats");
    const std::string bound =
        options.listen_host == options.public_name ? std::string() : " (on " + options.listen_host + ")";
    std::printf("devserver listening on %s/%s\n", BaseUrl(options.public_name, port).c_str(), bound.c_str());
    std::printf("devserver heartbeat on %s:%d%s\n", options.heartbeat_host.c_str(), heartbeat_port,
                options.heartbeat_elsewhere ? " (answering: logged in elsewhere)" : "");
    std::fflush(stdout);
    const int result = Serve(server);
    heartbeat.Stop();
    return result;
}

}  // namespace velqo
