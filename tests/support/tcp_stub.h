#pragma once

#include <QByteArray>
#include <QMutex>

#include <memory>

class QThread;
class QTcpServer;

namespace velqo::test {

// A loopback TCP server on a thread of its own: records what clients send
// and writes what the test asks to the newest connection.
class TcpStub {
public:
    TcpStub();
    ~TcpStub();
    TcpStub(const TcpStub&) = delete;
    TcpStub& operator=(const TcpStub&) = delete;

    quint16 Port() const;
    int ConnectionCount() const;
    QByteArray Received() const;

    // Writes to the newest connection (flushes before returning).
    void Write(const QByteArray& data);
    // Closes every client connection.
    void CloseClients();

    // Wait, processing the caller's events.
    bool WaitForConnections(int count, int timeout_ms = 5000) const;
    bool WaitForReceived(int bytes, int timeout_ms = 5000) const;

    // A loopback port nobody listens on (connections are refused).
    static quint16 UnusedPort();

private:
    mutable QMutex mutex_;
    QByteArray received_;
    int connections_ = 0;
    std::unique_ptr<QThread> thread_;
    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
};

}  // namespace velqo::test
