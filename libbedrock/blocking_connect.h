#pragma once

// A blocking-queued connection that cannot deadlock its own thread: the
// slot runs at once when the signal is emitted on the receiver's thread, and
// otherwise on the receiver's thread while the emitting thread waits, as
// Qt::BlockingQueuedConnection does (which, emitted on the receiver's own
// thread, waits for itself for ever).

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace velqo {

template <typename Sender, typename Signal, typename Receiver, typename... Args>
QMetaObject::Connection ConnectBlockingQueued(const Sender* sender, Signal signal, Receiver* receiver,
                                              void (Receiver::*slot)(Args...))
{
    return QObject::connect(
        sender, signal, receiver,
        [receiver, slot](Args... args) {
            if (QThread::currentThread() == receiver->thread()) {
                (receiver->*slot)(args...);
                return;
            }
            // Copies of the arguments travel with the call. A receiver
            // deleted before its thread gets to the call drops it, and the
            // emitting thread goes on.
            QMetaObject::invokeMethod(
                receiver, [receiver, slot, args...] { (receiver->*slot)(args...); },
                Qt::BlockingQueuedConnection);
        },
        Qt::DirectConnection);
}

}  // namespace velqo
