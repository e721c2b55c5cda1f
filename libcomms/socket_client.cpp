/*
 * Joins one Sender to a ReceiveTask, so that socket signals become handler calls, and offers
 * connecting and writing in a waiting and an immediate form. Connection results come through the
 * handler, so set_event_handler belongs before open or OpenAsync.
 */
#include "libcomms/socket_client.h"

#include "libcomms/receive_task.h"
#include "libcomms/send_task.h"
#include "libcomms/sender.h"

namespace velqo {

namespace {

constexpr int kWriteWaitMs = 30000;

void RegisterSocketTypes()
{
    // Qt needs these types registered by name to carry them as arguments of queued signals.
    qRegisterMetaType<QAbstractSocket::SocketState>("QAbstractSocket::SocketState");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    qRegisterMetaType<QTcpSocket*>("QTcpSocket*");
}

}  // namespace

SocketClient::SocketClient()
{
    RegisterSocketTypes();
    socket_ = new Sender;
    // Both tasks are children of the socket; deleting them before it takes them off its child
    // list, so neither is deleted twice.
    send_task_ = new SendTask(socket_);
    receive_task_ = new ReceiveTask(socket_);
    // Sender's constructor connected its own slot first, so its pending attempt is cleared before
    // the handler hears of the connection.
    connect(socket_, SIGNAL(connected()), receive_task_, SLOT(OnConnected()));
    connect(socket_, SIGNAL(disconnected()), receive_task_, SLOT(OnDisconnected()));
    connect(socket_, SIGNAL(readyReadData(QTcpSocket*)), receive_task_, SLOT(OnReadyRead(QTcpSocket*)));
    connect(socket_, SIGNAL(connectionTimeout()), receive_task_, SLOT(OnConnectionTimeout()));
    connect(socket_, SIGNAL(stateChanged(QAbstractSocket::SocketState)), receive_task_,
            SLOT(OnStateChanged(QAbstractSocket::SocketState)));
}

SocketClient::~SocketClient()
{
    // The receive task goes first, so closing reaches no handler.
    delete send_task_;
    delete receive_task_;
    socket_->close();
    socket_->disconnect();
    delete socket_;
}

int SocketClient::open(const char* host, unsigned short port)
{
    // A socket already connected returns at once and emits nothing, so the handler gets no second
    // call.
    socket_->ConnectToServer(host, port);
    return 1;
}

void SocketClient::OpenAsync(const char* host, unsigned short port)
{
    socket_->ConnectToServerAsync(host, port);
}

void SocketClient::SetConnectTimeout(int timeout_ms)
{
    socket_->SetConnectTimeout(timeout_ms);
}

void SocketClient::add(const char* data, int length)
{
    if (data == nullptr || length <= 0 || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    socket_->write(data, length);
    socket_->waitForBytesWritten(kWriteWaitMs);
}

void SocketClient::AddAsync(const char* data, int length)
{
    if (data == nullptr || length <= 0 || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    // The bytes leave only once this thread's event loop runs.
    socket_->write(data, length);
}

void SocketClient::set_event_handler(ClientProxyHandler* handler)
{
    // The handler is borrowed, never deleted here; set null before destroying it.
    receive_task_->set_handler(handler);
}

ClientProxyHandler* SocketClient::event_handler() const
{
    return receive_task_->handler();
}

}  // namespace velqo
