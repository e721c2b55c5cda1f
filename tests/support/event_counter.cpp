/*
 * Counts matching events from inside an event filter that returns false, so counting does not keep
 * an event from the watched object.
 */
#include "tests/support/event_counter.h"

namespace velqo::test {

EventCounter::EventCounter(QObject* watched, QEvent::Type type) : type_(type)
{
    watched->installEventFilter(this);
}

bool EventCounter::eventFilter(QObject*, QEvent* event)
{
    count += event->type() == type_;
    return false;
}

}  // namespace velqo::test
