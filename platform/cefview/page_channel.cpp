/*
 * Carries bridge traffic between a page's channel world and the BridgeEndpoint, choosing the form
 * by text length. Outgoing events and answers arrive as endpoint signals and leave either as one
 * compact JSON text through deliver or, when long, as typed signals. Incoming JSON enters at post,
 * which sorts it by kind into the same invoke and query slots that typed calls reach directly.
 */
#include "platform/cefview/page_channel.h"

#include "platform/cefview/bridge_endpoint.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace velqo {

namespace {

// Counts only values stored as strings; keys and text nested in lists or maps add nothing. The
// type test also keeps out numbers, which toString would convert.
int TextLength(const QVariantMap& data)
{
    int length = 0;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (it.value().userType() == QMetaType::QString)
            length += it.value().toString().size();
    }
    return length;
}

}  // namespace

PageChannel::PageChannel(BridgeEndpoint* endpoint, QObject* parent) : QObject(parent), endpoint_(endpoint)
{
    connect(endpoint_, &BridgeEndpoint::eventBroadcast, this,
            [this](const QString& name, const QVariantMap& data) {
                // A name of 24 characters with 1000 characters of values reaches 1024 and goes out
                // typed; one character less goes as JSON.
                if (name.size() + TextLength(data) >= kLongText) {
                    emit broadcast(name, data);
                    return;
                }
                Deliver({{QStringLiteral("kind"), QStringLiteral("event")},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("data"), QJsonObject::fromVariantMap(data)}});
            });
    connect(endpoint_, &BridgeEndpoint::queryAnswered, this,
            [this](int id, bool success, const QString& response, int error) {
                if (response.size() >= kLongText) {
                    emit answer(id, success, response, error);
                    return;
                }
                Deliver({{QStringLiteral("kind"), QStringLiteral("answer")},
                         {QStringLiteral("id"), id},
                         {QStringLiteral("success"), success},
                         {QStringLiteral("response"), response},
                         {QStringLiteral("error"), error}});
            });
}

void PageChannel::post(const QString& message)
{
    // The size is tested before the conversion and parsing, which would copy the text. Exactly
    // 1048576 characters still pass.
    if (message.size() > kMaxMessageLength) {
        refuse(message.size());
        return;
    }
    // Malformed JSON, or JSON that is no object, yields an empty object; its kind is then empty
    // and the message is dropped without a word.
    const QJsonObject m = QJsonDocument::fromJson(message.toUtf8()).object();
    const QString kind = m.value(QLatin1String("kind")).toString();
    if (kind == QLatin1String("invoke")) {
        invoke(m.value(QLatin1String("name")).toString(),
               m.value(QLatin1String("args")).toArray().toVariantList());
    } else if (kind == QLatin1String("query")) {
        query(m.value(QLatin1String("id")).toInt(), m.value(QLatin1String("request")).toString());
    }
}

void PageChannel::invoke(const QString& method, const QVariantList& args)
{
    endpoint_->invoke(method, args);
}

void PageChannel::query(int id, const QString& request)
{
    endpoint_->query(id, request);
}

// Takes only the length, so a refusal can be logged without the text being handed over.
void PageChannel::refuse(int length)
{
    qDebug().noquote() << "page message of" << length << "characters refused, the limit is"
                       << kMaxMessageLength;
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
