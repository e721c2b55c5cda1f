#pragma once

// Turns the socket's events into calls of the channel's handler.

#include <QAbstractSocket>
#include <QObject>

#include <cstdint>
#include <map>

class QTcpSocket;

namespace velqo {

class ClientProxyHandler;

class ReceiveTask : public QObject {
    Q_OBJECT

public:
    explicit ReceiveTask(QObject* parent = nullptr);

    ClientProxyHandler* handler() const { return handler_; }
    void set_handler(ClientProxyHandler* handler) { handler_ = handler; }

    // Entry point of the framed protocol: 1001 connected (value is the
    // 32-bit number at value), 1002 logged in, 1003 logged out, 9999
    // disconnected.
    void OnCallback(int code, char* data, unsigned short* value, unsigned int length);

    // Command codes of the framed protocol, keyed by server command.
    const std::map<int32_t, int32_t>& command_codes() const { return command_codes_; }

public slots:
    void OnConnected();
    void OnDisconnected();
    void OnReadyRead(QTcpSocket* socket);
    void OnConnectionTimeout();
    void OnStateChanged(QAbstractSocket::SocketState state);

private:
    ClientProxyHandler* handler_ = nullptr;
    std::map<int32_t, int32_t> command_codes_;
};

}  // namespace velqo
