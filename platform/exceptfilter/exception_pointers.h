#pragma once

// What an unhandled-exception filter is told about a crash, and the verdicts
// it answers with. A crash is a fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT) or std::terminate, which arrives as SIGABRT without
// signal details.

#include <signal.h>
#include <ucontext.h>

namespace velqo {

using LONG = long;

// The process ends at once, quietly (_exit), after the filter returns.
inline constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
// The system's own handling follows: the signal's default action (core).
inline constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;

struct EXCEPTION_POINTERS {
    int signal = 0;
    // Null for std::terminate.
    siginfo_t* info = nullptr;
    // The crashing thread's registers; null for std::terminate.
    ucontext_t* context = nullptr;
    // std::terminate: the uncaught exception's type and text; else null.
    const char* description = nullptr;
};

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS* pointers);

}  // namespace velqo
