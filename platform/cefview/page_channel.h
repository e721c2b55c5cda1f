#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace velqo {

class BridgeEndpoint;

// The object a page's channel world talks to. A message whose texts are
// shorter than kLongText characters crosses as one JSON text, which the
// channel world only passes on (post, deliver); a longer one crosses as the
// channel's own typed arguments (invoke, query; broadcast, answer), so its
// long texts are never escaped into JSON and parsed again. Either way a
// message whose texts are longer than kMaxMessageLength characters is
// refused with a log line before the program parses it.
class PageChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMessageLength = 1 << 20;
    static constexpr int kLongText = 1024;

    PageChannel(BridgeEndpoint* endpoint, QObject* parent);

public slots:
    void post(const QString& message);
    void invoke(const QString& method, const QVariantList& args);
    void query(int id, const QString& request);
    void refuse(int length);
    void ready();

signals:
    void deliver(const QString& message);
    void broadcast(const QString& name, const QVariantMap& data);
    void answer(int id, bool success, const QString& response, int error);

private:
    void Deliver(const QJsonObject& message);

    BridgeEndpoint* endpoint_;
};

}  // namespace velqo
