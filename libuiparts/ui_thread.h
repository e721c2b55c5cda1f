#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace velqo {

// True when the caller may touch widgets: a widget application exists and
// this is its thread.
bool OnUiThread();
// For a caller that is not on that thread: true (with a log line) when the
// call can be handed over, false (with a log line) when it is refused.
bool CanHandToUiThread(const char* what);

// Runs call on the user-interface thread and returns its result: directly
// when already there, otherwise queued and waited for. Without a widget
// application nothing runs and fallback is returned. The user-interface
// thread must not be waiting for the calling thread meanwhile.
template <typename Result, typename Call>
Result CallOnUiThread(const char* what, Result fallback, Call call)
{
    if (OnUiThread())
        return call();
    if (!CanHandToUiThread(what))
        return fallback;
    Result result = fallback;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&result, &call] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

// Runs call on the user-interface thread: directly when already there,
// otherwise posted without waiting.
template <typename Call>
void PostToUiThread(const char* what, Call call)
{
    if (OnUiThread()) {
        call();
        return;
    }
    if (CanHandToUiThread(what))
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

}  // namespace velqo
