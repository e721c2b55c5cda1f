/*
 * Funnels two kinds of events into one handler: Qt socket signals arrive through the slots,
 * numeric protocol codes through OnCallback. Both paths end in the same handler methods, so the
 * handler cannot tell which one reported. Without a handler, events are dropped rather than kept
 * for a later one.
 */
#include "libcomms/receive_task.h"

#include "libcomms/client_proxy_handler.h"
#include "libcomms/sender.h"

#include <QTcpSocket>
#include <QtDebug>

#include <cstring>

namespace velqo {

ReceiveTask::ReceiveTask(QObject* parent) : QObject(parent)
{
    const std::pair<int32_t, int32_t> codes[] = {
        {10101, 1002}, {10102, 2002}, {10103, 2003}, {10104, 2004}, {10105, 2005},
        {19014, 3001}, {19015, 3002}, {19016, 3003}, {19002, 3004}, {19001, 3006},
        {19013, 3007}, {19012, 3008}, {19017, 3009},
    };
    for (const auto& code : codes)
        command_codes_.insert(code);
}

void ReceiveTask::OnCallback(int code, char*, unsigned short* value, unsigned int length)
{
    if (handler_ == nullptr)
        return;
    switch (code) {
        case 1001: {
            int32_t status = 0;
            // Copied bytewise because an unsigned short pointer need not be aligned for a 32-bit
            // read; a null value leaves status 0.
            if (value != nullptr)
                std::memcpy(&status, value, sizeof status);
            // The sign is extended, so a status of -1 arrives as 0xFFFFFFFFFFFFFFFF.
            handler_->OnConnected(static_cast<uint64_t>(static_cast<int64_t>(status)), 0);
            break;
        }
        case 1002:
            // The pointer itself is passed on as a number; nothing is read through it.
            handler_->OnLoggedIn(reinterpret_cast<uintptr_t>(value), length);
            break;
        case 1003:
            handler_->OnLoggedOut(0, 0);
            break;
        case 9999:
            handler_->OnDisconnected(0, 0);
            break;
        default:
            break;
    }
}

void ReceiveTask::OnConnected()
{
    if (handler_)
        handler_->OnConnected(0, 0);
}

void ReceiveTask::OnDisconnected()
{
    if (handler_)
        handler_->OnDisconnected(0, 0);
}

void ReceiveTask::OnReadyRead(QTcpSocket* socket)
{
    if (socket == nullptr)
        return;
    // The socket buffers no more than the limit, so this takes all it holds.
    const QByteArray chunk = socket->read(Sender::kReceiveChunkLimit);
    // The bytes have left the socket by now, so without a handler they are discarded.
    if (handler_ && !chunk.isEmpty())
        handler_->OnReadData(chunk.constData(), chunk.size());
}

void ReceiveTask::OnConnectionTimeout()
{
    // A failed attempt uses the same call as a success: 2 here, 0 in the connected slot.
    if (handler_)
        handler_->OnConnected(2, 0);
}

void ReceiveTask::OnStateChanged(QAbstractSocket::SocketState state)
{
    switch (state) {
        case QAbstractSocket::BoundState:
            qDebug("tcp-BoundState\n");
            break;
        case QAbstractSocket::ListeningState:
            qDebug("tcp-ListeningState\n");
            break;
        case QAbstractSocket::ClosingState:
            qDebug("tcp-ClosingState\n");
            break;
        default:
            break;
    }
}

}  // namespace velqo
