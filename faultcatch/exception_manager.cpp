/*
 * Connects the process-wide crash filter to a handler object. The filter is a static function
 * without an object of its own, so the constructor publishes the manager in an atomic pointer that
 * the filter reads at the crash.
 */
#include "faultcatch/exception_manager.h"

#include "platform/exceptfilter/unhandled_exception_filter.h"

namespace velqo {

std::atomic<ExceptionManager*> ExceptionManager::instance_{nullptr};

ExceptionManager::ExceptionManager(MinidumpUnhandleException* handler) : handler_(handler)
{
    // Stored before the filter is installed, so the filter finds a manager from its first call.
    instance_.store(this);
    SetUnhandledExceptionFilter(&ExceptionManager::MyUnhandleExceptionFilter);
}

LONG ExceptionManager::MyUnhandleExceptionFilter(EXCEPTION_POINTERS* pointers)
{
    const ExceptionManager* manager = instance_.load();
    if (!manager || !manager->handler_)
        return EXCEPTION_EXECUTE_HANDLER;
    return manager->handler_->UnhandleExceptionFilter(pointers);
}

}  // namespace velqo
