/*
 * Passes calls and events between a page's channel and the program. Page calls become queued
 * callbacks; program events and answers become signals. ready_ decides whether an event goes out
 * at once or waits in held_events_: ResetDocument clears it, ready() sets it and empties the list.
 */
#include "platform/cefview/bridge_endpoint.h"

#include <QMetaObject>

namespace velqo {

BridgeEndpoint::BridgeEndpoint(InvokeHandler on_invoke, QueryHandler on_query, DocumentAllowed allowed,
                               QObject* parent)
    : QObject(parent),
      on_invoke_(std::move(on_invoke)),
      on_query_(std::move(on_query)),
      allowed_(std::move(allowed))
{
}

void BridgeEndpoint::SendEvent(const QString& name, const QVariantMap& data)
{
    if (!ready_) {
        // A page that never comes up must not make the program hoard events.
        if (held_events_.size() >= kMaxHeldEvents)
            held_events_.removeFirst();
        // The list never exceeds the limit: with 1000 events held, the next one pushes out the
        // oldest.
        held_events_.append({name, data});
        return;
    }
    emit eventBroadcast(name, data);
}

void BridgeEndpoint::SendAnswer(int id, bool success, const QString& response, int error)
{
    // Answers are never held, whatever ready_ says.
    emit queryAnswered(id, success, response, error);
}

void BridgeEndpoint::ResetDocument()
{
    ready_ = false;
}

void BridgeEndpoint::invoke(const QString& method, const QVariantList& args)
{
    // The arguments are copied into the call, and a call still queued when this object is
    // destroyed is dropped.
    QMetaObject::invokeMethod(
        this, [this, method, args] { on_invoke_(method, args); }, Qt::QueuedConnection);
}

void BridgeEndpoint::query(int id, const QString& request)
{
    QMetaObject::invokeMethod(
        this, [this, id, request] { on_query_(id, request); }, Qt::QueuedConnection);
}

void BridgeEndpoint::ready()
{
    ready_ = true;
    // Emptied before the check and the sending, so events refused to this document are gone and
    // cannot reach a later one.
    const auto held = std::exchange(held_events_, {});
    // Held while the last page was shown; the new document may be foreign.
    if (allowed_ && !allowed_())
        return;
    for (const auto& event : held)
        emit eventBroadcast(event.first, event.second);
}

}  // namespace velqo
