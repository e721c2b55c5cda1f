#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

namespace velqo {

class BridgeEndpoint;

// The object a page's channel world talks to. Each message crosses between
// the page's script world and the channel's once, as the JSON text the page
// made, and is parsed here; answers and events go back the same way. A
// message longer than kMaxMessageLength characters is refused with a log
// line before it is parsed.
class PageChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMessageLength = 1 << 20;

    PageChannel(BridgeEndpoint* endpoint, QObject* parent);

public slots:
    void post(const QString& message);
    void ready();

signals:
    void deliver(const QString& message);

private:
    void Deliver(const QJsonObject& message);

    BridgeEndpoint* endpoint_;
};

}  // namespace velqo
