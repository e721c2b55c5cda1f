/*
 * Ties the socket, its address and the event handler together. Connecting reads the host and port
 * from the proxy's own configurator at that moment, and sending turns text into UTF-8 bytes for
 * the SocketClient. The socket is given the handler directly, while OnCallback translates numeric
 * codes into calls on the same handler.
 */
#include "libcomms/client_proxy.h"

#include "libbedrock/api/session_records.h"
#include "libcomms/client_network_configurator.h"
#include "libcomms/client_proxy_handler.h"
#include "libcomms/socket_client.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velqo {

ClientProxy::ClientProxy() : ClientProxy(nullptr) {}

// The handler is not owned and may be null, as the default constructor shows; the socket client
// and configurator belong to the proxy.
ClientProxy::ClientProxy(ClientProxyHandler* handler)
    : handler_(handler), socket_client_(new SocketClient), configurator_(new ClientNetworkConfigurator)
{
    // Set before any connection can be opened, so the first connection event already finds its
    // handler.
    socket_client_->set_event_handler(handler);
}

ClientProxy::~ClientProxy()
{
    delete socket_client_;
    delete configurator_;
}

// Copies the values: later changes to the caller's object have no effect until this is called
// again, and a new address counts from the next connect.
void ClientProxy::SetNetworkConfigurator(ClientNetworkConfigurator& configurator)
{
    *configurator_ = configurator;
}

const ClientNetworkConfigurator& ClientProxy::GetNetworkConfigurator() const
{
    return *configurator_;
}

void ClientProxy::SetConnectTimeout(int timeout_ms)
{
    socket_client_->SetConnectTimeout(timeout_ms);
}

void ClientProxy::Connection()
{
    // The port must lie in 0 to 65535, because the cast keeps only the low 16 bits: 65537 would
    // become 1.
    socket_client_->open(configurator_->host_address().c_str(),
                         static_cast<unsigned short>(configurator_->host_port()));
}

void ClientProxy::ConnectionAsync()
{
    socket_client_->OpenAsync(configurator_->host_address().c_str(),
                              static_cast<unsigned short>(configurator_->host_port()));
}

int32_t ClientProxy::Send(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    socket_client_->add(bytes.constData(), bytes.size());
    // Counts bytes, not characters: a text of one "é" returns 2.
    return bytes.size();
}

int32_t ClientProxy::SendAsync(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    socket_client_->AddAsync(bytes.constData(), bytes.size());
    return bytes.size();
}

void ClientProxy::Heartbeat(ClientHeartbeatRequest& request)
{
    const QByteArray bytes = HeartbeatText(request);
    socket_client_->add(bytes.constData(), bytes.size());
}

void ClientProxy::login(SocketLoginRequest&) {}

void ClientProxy::logout() {}

void ClientProxy::OnCallback(int32_t code, char*, char*, uint32_t)
{
    if (handler_ == nullptr)
        return;
    // Codes other than these two are ignored.
    if (code == 1001)
        handler_->OnLoggedIn(0, 0);
    else if (code == 9999)
        handler_->OnDisconnected(0, 0);
}

QByteArray HeartbeatText(const ClientHeartbeatRequest& request)
{
    // QJsonObject keeps its keys sorted, which fixes the member order.
    QJsonObject object;
    // The insertion order does not show in the output: the text lists token, type, userMark.
    object.insert(QStringLiteral("userMark"), QString::fromStdString(request.userMark));
    object.insert(QStringLiteral("type"), request.type);
    object.insert(QStringLiteral("token"), QString::fromStdString(request.token));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

}  // namespace velqo
