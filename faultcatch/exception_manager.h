#pragma once

#include "faultcatch/abstract_unhandled_exception.h"

#include <atomic>

namespace velqo {

// Installs the process-wide crash handling and routes each crash to the
// handler of the manager constructed last. The handler is not owned and
// must live as long as the process; nothing uninstalls it.
class ExceptionManager {
public:
    explicit ExceptionManager(MinidumpUnhandleException* handler);

    // The installed filter: the last manager's handler decides, or
    // EXCEPTION_EXECUTE_HANDLER when there is none.
    static LONG MyUnhandleExceptionFilter(EXCEPTION_POINTERS* pointers);

private:
    MinidumpUnhandleException* handler_;
    static std::atomic<ExceptionManager*> instance_;
};

}  // namespace velqo
