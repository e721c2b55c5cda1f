/*
 * Collects an event's properties of all three types in one map under their keys; setting a key
 * again replaces its value and type.
 */
#include "platform/cefview/qcef_event.h"

namespace velqo {

QCefEvent::QCefEvent(const QString& name) : name_(name) {}

void QCefEvent::setStringProperty(const QString& key, const QString& value)
{
    properties_.insert(key, value);
}

void QCefEvent::setIntProperty(const QString& key, int value)
{
    properties_.insert(key, value);
}

void QCefEvent::setBoolProperty(const QString& key, bool value)
{
    properties_.insert(key, value);
}

}  // namespace velqo
