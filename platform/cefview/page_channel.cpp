#include "platform/cefview/page_channel.h"

#include "platform/cefview/bridge_endpoint.h"

#include <QDebug>

namespace velqo {

PageChannel::PageChannel(BridgeEndpoint* endpoint, QObject* parent) : QObject(parent), endpoint_(endpoint)
{
    connect(endpoint_, &BridgeEndpoint::eventBroadcast, this, &PageChannel::broadcast);
    connect(endpoint_, &BridgeEndpoint::queryAnswered, this, &PageChannel::answer);
}

void PageChannel::invoke(const QString& method, const QVariantList& args)
{
    endpoint_->invoke(method, args);
}

void PageChannel::query(int id, const QString& request)
{
    endpoint_->query(id, request);
}

void PageChannel::refuse(int length)
{
    qDebug().noquote() << "page message of" << length << "characters refused, the limit is"
                       << kMaxMessageLength;
}

void PageChannel::ready()
{
    endpoint_->ready();
}

}  // namespace velqo
