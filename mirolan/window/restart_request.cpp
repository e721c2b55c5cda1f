/*
 * Holds one process-wide restart handler behind a mutex and runs it on request.
 */
#include "mirolan/window/restart_request.h"

#include <glog/logging.h>

#include <mutex>

namespace velqo {

namespace {

std::mutex& HandlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

RestartRequest::Handler& CurrentHandler()
{
    static RestartRequest::Handler handler;
    return handler;
}

}  // namespace

void RestartRequest::SetHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(HandlerMutex());
    CurrentHandler() = std::move(handler);
}

void RestartRequest::Run()
{
    Handler handler;
    {
        // Only the copy is made under the lock. The handler runs after its release, so it may call
        // SetHandler itself without a deadlock.
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = CurrentHandler();
    }
    if (!handler) {
        LOG(WARNING) << "restart requested, but nothing restarts the client";
        return;
    }
    handler();
}

}  // namespace velqo
