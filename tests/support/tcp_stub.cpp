#include "tests/support/tcp_stub.h"

#include "tests/support/wait_until.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <stdexcept>

namespace velqo::test {

TcpStub::TcpStub() : thread_(std::make_unique<QThread>())
{
    server_ = new QTcpServer;
    server_->moveToThread(thread_.get());
    QObject::connect(server_, &QTcpServer::newConnection, server_, [this] {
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
    thread_->start();
    QMetaObject::invokeMethod(
        server_,
        [this] {
            server_->listen(QHostAddress::LocalHost, 0);
            port_ = server_->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (port_ == 0)
        throw std::runtime_error("the TCP stub cannot listen");
}

TcpStub::~TcpStub()
{
    QMetaObject::invokeMethod(
        server_, [server = server_] { delete server; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

quint16 TcpStub::Port() const { return port_; }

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
    QMetaObject::invokeMethod(
        server_,
        [this, data] {
            const auto sockets = server_->findChildren<QTcpSocket*>();
            if (sockets.isEmpty())
                return;
            QTcpSocket* newest = sockets.last();
            newest->write(data);
            newest->flush();
        },
        Qt::BlockingQueuedConnection);
}

void TcpStub::CloseClients()
{
    QMetaObject::invokeMethod(
        server_,
        [this] {
            for (QTcpSocket* socket : server_->findChildren<QTcpSocket*>())
                socket->disconnectFromHost();
        },
        Qt::BlockingQueuedConnection);
}

bool TcpStub::WaitForConnections(int count, int timeout_ms) const
{
    return WaitUntil([&] { return ConnectionCount() >= count; }, timeout_ms);
}

bool TcpStub::WaitForReceived(int bytes, int timeout_ms) const
{
    return WaitUntil([&] { return Received().size() >= bytes; }, timeout_ms);
}

quint16 TcpStub::UnusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace velqo::test
