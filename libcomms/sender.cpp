#include "libcomms/sender.h"

namespace velqo {

Sender::Sender()
{
    setReadBufferSize(kReceiveChunkLimit);
    connect_timer_.setSingleShot(true);
    connect(&connect_timer_, &QTimer::timeout, this, [this] { FailAttempt(pending_attempt_); });
    connect(this, &QAbstractSocket::connected, this, [this] {
        pending_attempt_ = 0;
        connect_timer_.stop();
    });
    connect(this, SIGNAL(readyRead()), this, SLOT(OnReadyRead()));
    connect(this, SIGNAL(error(QAbstractSocket::SocketError)), this,
            SLOT(OnSocketError(QAbstractSocket::SocketError)));
}

int Sender::ConnectToServer(const char* host, quint16 port)
{
    if (state() == ConnectedState)
        return 0;
    CancelAttempt();
    Dial(host, port);
    if (waitForConnected(connect_timeout_ms_))
        return 0;
    abort();  // a timed-out attempt would block the next one
    emit connectionTimeout();
    return 1;
}

void Sender::ConnectToServerAsync(const char* host, quint16 port)
{
    if (state() == ConnectedState)
        return;
    CancelAttempt();
    pending_attempt_ = ++last_attempt_;
    connect_timer_.start(connect_timeout_ms_);
    // A refusal can be known inside connectToHost already; it is reported
    // from the event loop all the same.
    Dial(host, port);
}

void Sender::SetConnectTimeout(int timeout_ms)
{
    connect_timeout_ms_ = timeout_ms;
}

void Sender::OnReadyRead()
{
    emit readyReadData(this);
}

void Sender::OnSocketError(QAbstractSocket::SocketError)
{
    // Errors of an established connection show as disconnected() alone.
    if (pending_attempt_ == 0 || state() == ConnectedState)
        return;
    const quint64 attempt = pending_attempt_;
    QMetaObject::invokeMethod(
        this, [this, attempt] { FailAttempt(attempt); }, Qt::QueuedConnection);
}

void Sender::Dial(const char* host, quint16 port)
{
    connectToHost(QString::fromUtf8(host ? host : ""), port, ReadWrite, AnyIPProtocol);
}

void Sender::CancelAttempt()
{
    // A newer attempt replaces one still under way, without reporting it.
    pending_attempt_ = 0;
    connect_timer_.stop();
    if (state() != UnconnectedState && state() != ConnectedState)
        abort();
}

void Sender::FailAttempt(quint64 attempt)
{
    if (attempt == 0 || attempt != pending_attempt_)
        return;
    pending_attempt_ = 0;
    connect_timer_.stop();
    if (state() != UnconnectedState)
        abort();
    emit connectionTimeout();
}

}  // namespace velqo
