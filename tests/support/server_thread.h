#pragma once

#include <QMetaObject>
#include <QTcpServer>
#include <QThread>

#include <functional>

namespace velqo::test {

// Runs a loopback server on a thread of its own, so a test thread that
// blocks in a client call is still answered. Takes ownership of the server.
class ServerThread {
public:
    explicit ServerThread(QTcpServer* server);
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    quint16 Port() const { return port_; }
    // Runs work on the server's thread and waits for it.
    void Run(const std::function<void()>& work);

private:
    QThread thread_;
    QTcpServer* server_;
    quint16 port_ = 0;
};

}  // namespace velqo::test
