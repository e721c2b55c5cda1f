#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>

class QTcpSocket;

namespace velqo::test {

class HttpStub;
struct CapturedRequest;
struct HttpReply;

// The listening side of HttpStub; lives on the stub's thread.
class HttpStubServer : public QTcpServer {
    Q_OBJECT
public:
    explicit HttpStubServer(HttpStub& owner);

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* socket);
    // Takes one complete request off the front of buffer; false if incomplete.
    static bool TakeRequest(QByteArray& buffer, CapturedRequest& request);
    void Answer(QTcpSocket* socket, const HttpReply& reply, bool keep_alive, bool head_only);
    // Writes the pieces one after another, pause_ms apart.
    void Send(QTcpSocket* socket, QList<QByteArray> pieces, int delay_ms, int pause_ms, bool keep_alive);

    HttpStub& owner_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QTcpSocket*, int> answered_;
};

}  // namespace velqo::test
