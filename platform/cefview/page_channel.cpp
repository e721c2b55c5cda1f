#include "platform/cefview/page_channel.h"

#include "platform/cefview/bridge_endpoint.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace velqo {

PageChannel::PageChannel(BridgeEndpoint* endpoint, QObject* parent) : QObject(parent), endpoint_(endpoint)
{
    connect(endpoint_, &BridgeEndpoint::eventBroadcast, this,
            [this](const QString& name, const QVariantMap& data) {
                Deliver({{QStringLiteral("kind"), QStringLiteral("event")},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("data"), QJsonObject::fromVariantMap(data)}});
            });
    connect(endpoint_, &BridgeEndpoint::queryAnswered, this,
            [this](int id, bool success, const QString& response, int error) {
                Deliver({{QStringLiteral("kind"), QStringLiteral("answer")},
                         {QStringLiteral("id"), id},
                         {QStringLiteral("success"), success},
                         {QStringLiteral("response"), response},
                         {QStringLiteral("error"), error}});
            });
}

void PageChannel::post(const QString& message)
{
    if (message.size() > kMaxMessageLength) {
        qDebug().noquote() << "page message of" << message.size() << "characters refused, the limit is"
                           << kMaxMessageLength;
        return;
    }
    const QJsonObject m = QJsonDocument::fromJson(message.toUtf8()).object();
    const QString kind = m.value(QLatin1String("kind")).toString();
    if (kind == QLatin1String("invoke")) {
        endpoint_->invoke(m.value(QLatin1String("name")).toString(),
                          m.value(QLatin1String("args")).toArray().toVariantList());
    } else if (kind == QLatin1String("query")) {
        endpoint_->query(m.value(QLatin1String("id")).toInt(), m.value(QLatin1String("request")).toString());
    }
}

void PageChannel::ready()
{
    endpoint_->ready();
}

void PageChannel::Deliver(const QJsonObject& message)
{
    emit deliver(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

}  // namespace velqo
