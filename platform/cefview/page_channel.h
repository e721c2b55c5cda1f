#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace velqo {

class BridgeEndpoint;

// The object a page's channel world talks to. Calls, queries, events and
// answers travel as the channel's own typed arguments, so no text of ours
// is built and parsed again on either side. The channel world refuses a
// message whose texts are longer than kMaxMessageLength characters before
// it reaches the program, which writes a log line for it.
class PageChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMessageLength = 1 << 20;

    PageChannel(BridgeEndpoint* endpoint, QObject* parent);

public slots:
    void invoke(const QString& method, const QVariantList& args);
    void query(int id, const QString& request);
    void refuse(int length);
    void ready();

signals:
    void broadcast(const QString& name, const QVariantMap& data);
    void answer(int id, bool success, const QString& response, int error);

private:
    BridgeEndpoint* endpoint_;
};

}  // namespace velqo
