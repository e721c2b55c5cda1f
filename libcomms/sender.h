#pragma once

// The channel's TCP socket. Besides the blocking connect it offers one that
// returns at once and reports through the same signals, so a caller on the
// user-interface thread is not frozen by an unreachable server.

#include <QTcpSocket>
#include <QTimer>

namespace velqo {

class Sender : public QTcpSocket {
    Q_OBJECT

public:
    static constexpr int kDefaultConnectTimeoutMs = 8000;
    // Bytes buffered from the peer at most; also the largest chunk handed on,
    // so a peer that never stops sending cannot grow memory without bound.
    static constexpr qint64 kReceiveChunkLimit = 64 * 1024;

    Sender();

    // 0 when connected within the time-out, else 1 after connectionTimeout().
    // An established connection is kept and counts as connected.
    int ConnectToServer(const char* host, quint16 port);
    // Returns at once; success shows as connected(), refusal, an unknown host
    // or the time-out as connectionTimeout().
    void ConnectToServerAsync(const char* host, quint16 port);

    void SetConnectTimeout(int timeout_ms);
    int ConnectTimeout() const { return connect_timeout_ms_; }

signals:
    void connectionTimeout();
    void readyReadData(QTcpSocket* socket);

public slots:
    void OnReadyRead();
    void OnSocketError(QAbstractSocket::SocketError error);

private:
    void Dial(const char* host, quint16 port);
    void CancelAttempt();
    void FailAttempt(quint64 attempt);

    QTimer connect_timer_;
    int connect_timeout_ms_ = kDefaultConnectTimeoutMs;
    // The asynchronous attempt under way (0: none); numbered so a failure
    // reported late never fails a newer attempt.
    quint64 pending_attempt_ = 0;
    quint64 last_attempt_ = 0;
};

}  // namespace velqo
