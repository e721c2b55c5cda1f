#pragma once

#include <QByteArray>
#include <QMutex>

#include <memory>

class QTcpServer;

namespace velqo::test {

class ServerThread;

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
    QTcpServer* server_ = nullptr;  // owned by thread_
    std::unique_ptr<ServerThread> thread_;
};

}  // namespace velqo::test
