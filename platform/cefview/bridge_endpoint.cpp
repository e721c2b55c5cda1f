#include "platform/cefview/bridge_endpoint.h"

#include <QMetaObject>

namespace velqo {

BridgeEndpoint::BridgeEndpoint(InvokeHandler on_invoke, QueryHandler on_query, QObject* parent)
    : QObject(parent)
    , on_invoke_(std::move(on_invoke))
    , on_query_(std::move(on_query))
{
}

void BridgeEndpoint::SendEvent(const QString& name, const QVariantMap& data)
{
    if (!ready_) {
        held_events_.append({name, data});
        return;
    }
    emit eventBroadcast(name, data);
}

void BridgeEndpoint::SendAnswer(int id, bool success, const QString& response, int error)
{
    emit queryAnswered(id, success, response, error);
}

void BridgeEndpoint::ResetDocument()
{
    ready_ = false;
}

void BridgeEndpoint::invoke(const QString& method, const QVariantList& args)
{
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
    const auto held = std::exchange(held_events_, {});
    for (const auto& event : held)
        emit eventBroadcast(event.first, event.second);
}

}  // namespace velqo
