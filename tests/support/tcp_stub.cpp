/*
 * A loopback server that counts connections, gathers what clients send and writes or hangs up on
 * demand. Sockets are touched only on the server's thread, through its signals or
 * ServerThread::Run; the totals are shared with the test's thread under mutex_.
 */
#include "tests/support/tcp_stub.h"

#include "tests/support/server_thread.h"
#include "tests/support/wait_until.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

namespace velqo::test {

TcpStub::TcpStub()
{
    server_ = new QTcpServer;
    QObject::connect(server_, &QTcpServer::newConnection, server_, [this] {
        // One signal can stand for several waiting connections, so the queue is drained.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            {
                QMutexLocker lock(&mutex_);
                ++connections_;
            }
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray data = socket->readAll();
                QMutexLocker lock(&mutex_);
                received_.append(data);
            });
        }
    });
    // Started after the handler is connected, so no connection is missed.
    thread_ = std::make_unique<ServerThread>(server_);
}

TcpStub::~TcpStub() = default;

quint16 TcpStub::Port() const
{
    return thread_->Port();
}

int TcpStub::ConnectionCount() const
{
    QMutexLocker lock(&mutex_);
    return connections_;
}

QByteArray TcpStub::Received() const
{
    QMutexLocker lock(&mutex_);
    return received_;
}

void TcpStub::Write(const QByteArray& data)
{
    thread_->Run([this, data] {
        // Accepted sockets are children of the server in order of arrival, so the last is the
        // newest. With none, the data is dropped.
        const auto sockets = server_->findChildren<QTcpSocket*>();
        if (sockets.isEmpty())
            return;
        QTcpSocket* newest = sockets.last();
        newest->write(data);
        newest->flush();
    });
}

void TcpStub::CloseClients()
{
    thread_->Run([this] {
        for (QTcpSocket* socket : server_->findChildren<QTcpSocket*>())
            socket->disconnectFromHost();
    });
}

bool TcpStub::WaitForConnections(int count, int timeout_ms) const
{
    // Closed connections still count.
    return WaitUntil([&] { return ConnectionCount() >= count; }, timeout_ms);
}

bool TcpStub::WaitForReceived(int bytes, int timeout_ms) const
{
    // Bytes of all clients are added together.
    return WaitUntil([&] { return Received().size() >= bytes; }, timeout_ms);
}

quint16 TcpStub::UnusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    // With the listener gone, connecting to this port is refused unless something else takes it.
    probe.close();
    return port;
}

}  // namespace velqo::test
