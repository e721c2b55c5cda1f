#pragma once

#include "platform/exceptfilter/exception_pointers.h"

namespace velqo {

// Makes filter the one process-wide handler of crashes and returns the one
// it replaces (not chained). Installs, on every call: the handler of SIGSEGV,
// SIGBUS, SIGILL, SIGFPE and SIGABRT (on the alternate stack, with the five
// signals blocked while it runs), std::set_terminate, the calling thread's
// alternate stack and the local time offset. A null filter leaves crashes to
// the default action.
//
// Per crash the filter runs once: a second thread crashing meanwhile waits
// for the process to end, and a crash inside the filter ends the process by
// the default action. After the filter, EXCEPTION_EXECUTE_HANDLER ends the
// process with _exit(128 + signal); any other verdict re-raises the signal
// with its default action.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// Gives the calling thread an alternate signal stack of its own (freed when
// the thread ends), so that a stack overflow on it still reaches the filter.
// A thread that has one already keeps it. False when none could be made.
bool InstallThreadAlternateStack();

}  // namespace velqo
