#pragma once

#include "platform/exceptfilter/exception_pointers.h"

namespace velqo {

// A handler for crashes nothing else caught. It runs inside a signal handler
// (or std::terminate) on the crashing thread, so it may only use calls that
// are safe there: whatever it needs is prepared when it is constructed.
// Handlers are never deleted through these interfaces.
class AbstractUnhandledException {
public:
    // The verdict: EXCEPTION_EXECUTE_HANDLER ends the process quietly.
    virtual LONG UnhandleExceptionFilter(EXCEPTION_POINTERS* pointers) = 0;
};

// The kind of handler ExceptionManager holds.
class MinidumpUnhandleException : public AbstractUnhandledException {};

}  // namespace velqo
