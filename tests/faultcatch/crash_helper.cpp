// Stands in for the client: installs a crash handler the way the client's
// start-up does, then crashes.
//   crash_helper <handler> <crash>
// handler: faultmailer, moreinfo, impl, none (a manager without handler),
//          impl-then-faultmailer, faultmailer-then-impl (two managers)
// crash:   segv, fpe, abort, throw, thread-throw, thread-segv, two-threads,
//          overflow, thread-overflow (the thread installs its alternate
//          stack), std-thread-overflow and qthread-overflow (they rely on
//          the program's thread start), folder-removed (segv after the
//          crash folder was deleted)
#include "faultcatch/exception_manager.h"
#include "faultcatch/unhandle_exception_faultmailer.h"
#include "faultcatch/unhandle_exception_impl.h"
#include "faultcatch/unhandle_exception_impl_more_info.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/program_names.h"
#include "platform/exceptfilter/unhandled_exception_filter.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace velqo;

// The outer volatile makes the program read the pointer at run time, so the compiler cannot take
// it for null; the inner one keeps the store itself from being dropped.
volatile int* volatile no_memory = nullptr;
// Being volatile, it stops the compiler from working out the division ahead of time.
volatile int zero = 0;
// Gives Recurse a way to end as far as the compiler can tell; nothing sets it to false.
volatile bool keep_going = true;

// Each handler type gets one object, made on first use and not deleted, so it is still there
// whenever the crash comes.
template <typename Handler>
MinidumpUnhandleException* Made()
{
    static Handler* handler = new Handler;
    return handler;
}

// The managers are static so that they outlive this call and are in place when Crash runs. In the
// two-manager kinds the order of the lines is the order of installing. An unknown kind installs
// nothing.
void Install(const std::string& kind)
{
    if (kind == "faultmailer") {
        static ExceptionManager manager(Made<UnhandleExceptionFaultmailer>());
    } else if (kind == "moreinfo") {
        static ExceptionManager manager(Made<UnhandleExceptionImplMoreInfo>());
    } else if (kind == "impl") {
        static ExceptionManager manager(Made<UnhandleExceptionImpl>());
    } else if (kind == "none") {
        static ExceptionManager manager(nullptr);
    } else if (kind == "impl-then-faultmailer") {
        static ExceptionManager first(Made<UnhandleExceptionImpl>());
        static ExceptionManager second(Made<UnhandleExceptionFaultmailer>());
    } else if (kind == "faultmailer-then-impl") {
        static ExceptionManager first(Made<UnhandleExceptionFaultmailer>());
        static ExceptionManager second(Made<UnhandleExceptionImpl>());
    }
}

// Kept out of line so that it has a frame of its own: the tests look for its name in the
// backtrace.
__attribute__((noinline)) void CrashBySegv()
{
    *no_memory = 1;
}

// Each call takes at least 4096 bytes, so a stack of 8 MiB is gone after at most about 2048 calls.
// Reading pad after the inner call keeps the compiler from turning the recursion into a loop.
__attribute__((noinline)) int Recurse(int depth)
{
    volatile char pad[4096];
    pad[0] = static_cast<char>(depth);
    if (keep_going)
        return Recurse(depth + 1) + pad[0];
    return pad[0];
}

void TwoThreadsAtOnce()
{
    std::atomic<int> ready{0};
    // Each thread spins until both have arrived, so that the two crashes fall as close together as
    // possible.
    auto crash = [&ready] {
        ++ready;
        while (ready.load() < 2) {
        }
        CrashBySegv();
    };
    std::thread a(crash);
    std::thread b(crash);
    a.join();
    b.join();
}

void Crash(const std::string& how)
{
    if (how == "segv") {
        CrashBySegv();
    } else if (how == "fpe") {
        // Passing the quotient to exit makes its value needed, so the division has to be carried
        // out.
        std::exit(10 / zero);
    } else if (how == "abort") {
        std::abort();
    } else if (how == "throw") {
        throw std::runtime_error("boom");
    } else if (how == "thread-throw") {
        // An exception that leaves a thread's function does not reach join; it calls
        // std::terminate on that thread.
        std::thread([] { throw std::logic_error("worker boom"); }).join();
    } else if (how == "thread-segv") {
        std::thread(CrashBySegv).join();
    } else if (how == "two-threads") {
        TwoThreadsAtOnce();
    } else if (how == "overflow") {
        Recurse(0);
    } else if (how == "thread-overflow") {
        std::thread([] {
            // An alternate signal stack belongs to the thread that sets it, so this must run on
            // the new thread and before its stack is full.
            InstallThreadAlternateStack();
            Recurse(0);
        }).join();
    } else if (how == "std-thread-overflow") {
        std::thread([] { Recurse(0); }).join();
    } else if (how == "qthread-overflow") {
        QThread* thread = QThread::create([] { Recurse(0); });
        thread->start();
        thread->wait();
    } else if (how == "folder-removed") {
        // Install has run by now, so the folder goes away after the handler was made, and the test
        // still expects a dump in it.
        QDir(DirectoryManagerImpl().GetCrashReportsDirPath()).removeRecursively();
        CrashBySegv();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QLatin1String(program_names::kOrganizationName));
    QCoreApplication::setApplicationName(QLatin1String(program_names::kApplicationName));
    // Comes after the application object and its names are set up, because the handlers work out
    // their paths when they are made.
    Install(argc > 1 ? argv[1] : "");
    Crash(argc > 2 ? argv[2] : "");
    // Reached when the crash name is unknown; 3 is not 128 plus a signal, so the tests would
    // notice.
    return 3;
}
