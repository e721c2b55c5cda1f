#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace velqo {

// The object a page's channel talks to. Calls from the page are handed on
// through the callbacks one event-loop turn later, so a handler that opens
// a modal box never runs inside the channel's own dispatch. Events for the
// page wait until the current document's channel has announced itself; they
// go to that document only when it may still receive them, and only the
// latest kMaxHeldEvents are kept while waiting.
class BridgeEndpoint : public QObject {
    Q_OBJECT
public:
    using InvokeHandler = std::function<void(const QString& method, const QVariantList& args)>;
    using QueryHandler = std::function<void(int id, const QString& request)>;
    using DocumentAllowed = std::function<bool()>;

    static constexpr int kMaxHeldEvents = 1000;

    BridgeEndpoint(InvokeHandler on_invoke, QueryHandler on_query, DocumentAllowed allowed, QObject* parent);

    void SendEvent(const QString& name, const QVariantMap& data);
    void SendAnswer(int id, bool success, const QString& response, int error);
    // A new document is coming: hold events until its channel is up; held
    // events go to that document.
    void ResetDocument();

public slots:
    void invoke(const QString& method, const QVariantList& args);
    void query(int id, const QString& request);
    void ready();

signals:
    void eventBroadcast(const QString& name, const QVariantMap& data);
    void queryAnswered(int id, bool success, const QString& response, int error);

private:
    InvokeHandler on_invoke_;
    QueryHandler on_query_;
    DocumentAllowed allowed_;
    bool ready_ = false;
    QList<std::pair<QString, QVariantMap>> held_events_;
};

}  // namespace velqo
