/*
 * Waits by pumping the calling thread's events between checks, so queued signals and socket or
 * timer events can make the condition true.
 */
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace velqo::test {

bool WaitUntil(const std::function<bool()>& done, int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Checks once more, as time may have run out during event processing.
        if (timer.elapsed() > timeout_ms)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void Settle(int ms)
{
    WaitUntil([] { return false; }, ms);
}

}  // namespace velqo::test
