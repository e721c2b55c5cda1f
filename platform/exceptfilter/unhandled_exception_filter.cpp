#include "platform/exceptfilter/unhandled_exception_filter.h"

#include "platform/exceptfilter/local_time.h"
#include "platform/exceptfilter/signal_safe_text.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velqo {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAltStackSize = 256 * 1024;

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> installed_filter{nullptr};
// The thread that is handling the crash; 0 while none is.
std::atomic<pid_t> crash_owner{0};

pid_t CurrentThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

[[noreturn]] void DieByDefault(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// Lets the first crashing thread through. Any other thread waits for the
// process to end; the owner itself crashing again (inside the filter) ends
// it at once.
void EnterCrashGate(int signal)
{
    const pid_t self = CurrentThreadId();
    pid_t expected = 0;
    if (crash_owner.compare_exchange_strong(expected, self))
        return;
    if (expected == self)
        DieByDefault(signal);
    for (;;)
        ::pause();
}

[[noreturn]] void RunFilter(EXCEPTION_POINTERS& pointers)
{
    const LPTOP_LEVEL_EXCEPTION_FILTER filter = installed_filter.load();
    const LONG verdict = filter ? filter(&pointers) : EXCEPTION_CONTINUE_SEARCH;
    if (verdict == EXCEPTION_EXECUTE_HANDLER)
        ::_exit(128 + pointers.signal);
    DieByDefault(pointers.signal);
}

void OnCrashSignal(int signal, siginfo_t* info, void* context)
{
    EnterCrashGate(signal);
    EXCEPTION_POINTERS pointers;
    pointers.signal = signal;
    pointers.info = info;
    pointers.context = static_cast<ucontext_t*>(context);
    RunFilter(pointers);
}

// The uncaught exception's type and text, for the dump.
void DescribeCurrentException(SignalSafeText& text)
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) {
        text.Append("std::terminate without an active exception");
        return;
    }
    int status = -1;
    char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    text.Append("uncaught exception of type ").Append(status == 0 && readable ? readable : type->name());
    std::free(readable);
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& error) {
        text.Append(": ").Append(error.what());
    } catch (...) {
    }
}

[[noreturn]] void OnTerminate()
{
    EnterCrashGate(SIGABRT);
    static char description[1024];
    SignalSafeText text(description, sizeof(description));
    DescribeCurrentException(text);
    EXCEPTION_POINTERS pointers;
    pointers.signal = SIGABRT;
    pointers.description = description;
    RunFilter(pointers);
}

void InstallSignalHandlers()
{
    struct sigaction action {};
    action.sa_sigaction = OnCrashSignal;
    // No SA_RESETHAND: it resets the action for the whole process when the
    // first thread enters, so a second thread crashing a moment later would
    // die by the default action before the first has written anything. A
    // fault inside the handler cannot loop all the same: the crash signals
    // are blocked there, which makes the kernel end the process on a
    // synchronous fault, and EnterCrashGate ends it on any other.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kCrashSignals)
        ::sigaction(signal, &action, nullptr);
}

// The stack a thread got from InstallThreadAlternateStack, released with it.
class ThreadAltStack {
public:
    ~ThreadAltStack()
    {
        if (!memory_)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(memory_, kAltStackSize + page_);
    }

    bool Install()
    {
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
            return true;
        page_ = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        void* memory = ::mmap(nullptr, kAltStackSize + page_, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return false;
        // A guard page below the stack: an overflow of the handler faults
        // instead of writing over other memory.
        ::mprotect(memory, page_, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(memory) + page_;
        stack.ss_size = kAltStackSize;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(memory, kAltStackSize + page_);
            return false;
        }
        memory_ = memory;
        return true;
    }

private:
    void* memory_ = nullptr;
    size_t page_ = 0;
};

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    PrepareLocalTimeOffset();
    InstallThreadAlternateStack();
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = installed_filter.exchange(filter);
    InstallSignalHandlers();
    std::set_terminate(OnTerminate);
    return previous;
}

bool InstallThreadAlternateStack()
{
    thread_local ThreadAltStack stack;
    return stack.Install();
}

}  // namespace velqo
