#include "mirolan/session/client_proxy_event_handler.h"

#include "mirolan/session/user_manager.h"

#include "libcomms/client_proxy.h"
#include "libcomms/struct_json_writer.h"

#include <QDebug>

#include <iostream>

namespace velqo {

ClientProxyEventHandler::ClientProxyEventHandler(const ClientHeartbeatRequest& request,
                                                 HeartbeatTimings timings)
    : timings_(timings)
{
    request_.token = request.token;
    request_.userMark = request.userMark;
    request_.type = kTypeFirst;
    connect(&timer_, &QTimer::timeout, this, &ClientProxyEventHandler::OnTimer, Qt::QueuedConnection);
    connect(this, &ClientProxyEventHandler::SigStartTimer, this, &ClientProxyEventHandler::StartTimer,
            Qt::QueuedConnection);
}

ClientProxyEventHandler::~ClientProxyEventHandler()
{
    delete GetClientProxy();
    SetClientProxy(nullptr);
}

void ClientProxyEventHandler::Connect()
{
    Dial();
}

void ClientProxyEventHandler::Dial()
{
    ClientProxy* proxy = GetClientProxy();
    if (proxy == nullptr)
        return;
    dialing_ = true;
    proxy->SetConnectTimeout(timings_.connect_ms);
    // Reported to OnConnected from the event loop, within the time-out.
    proxy->ConnectionAsync();
}

void ClientProxyEventHandler::OnConnected(uint64_t status, uint64_t)
{
    dialing_ = false;
    if (stopped_)
        return;
    if (status != 0) {
        std::cout << "Connection failed and retry" << std::endl;
        connected_ = false;
        if (timer_.interval() != timings_.retry_ms)
            emit SigStartTimer(timings_.retry_ms);
        return;
    }
    qDebug() << "heartbeat connected :" << request_.type;
    connected_ = true;
    SendHeartbeat();
    request_.type = kTypeBeat;
    emit SigStartTimer(timings_.beat_ms);
}

void ClientProxyEventHandler::OnDisconnected(uint64_t, uint64_t)
{
    qDebug() << "heart-beat dis-connected";
    connected_ = false;
}

void ClientProxyEventHandler::OnLoggedIn(uint64_t, uint64_t) {}

void ClientProxyEventHandler::OnLoggedOut(uint64_t, uint64_t) {}

void ClientProxyEventHandler::StartTimer(int millsecond)
{
    if (stopped_)
        return;
    if (timer_.isActive())
        timer_.stop();
    timer_.start(millsecond);
}

void ClientProxyEventHandler::OnTimer()
{
    if (stopped_)
        return;
    if (connected_)
        SendHeartbeat();
    else
        Reconnect();
}

void ClientProxyEventHandler::Reconnect()
{
    // An attempt may take longer than the retry interval; cutting it short
    // would never let a slow connection come up.
    if (dialing_)
        return;
    qDebug() << "heart-beat reconnect";
    request_.type = kTypeAfterReconnect;
    Dial();
    if (timer_.interval() != timings_.retry_ms)
        emit SigStartTimer(timings_.retry_ms);
}

void ClientProxyEventHandler::Stop()
{
    stopped_ = true;
    timer_.stop();
}

void ClientProxyEventHandler::SendHeartbeat()
{
    if (stopped_)
        return;
    if (ClientProxy* proxy = GetClientProxy())
        proxy->SendAsync(BuildHeartbeatJson(request_));
}

QString ClientProxyEventHandler::BuildHeartbeatJson(const ClientHeartbeatRequest& request)
{
    return QString::fromStdString(StructJsonWriter().Write(request));
}

void ClientProxyEventHandler::HandleData(std::string data)
{
    // All pieces are cut before any is handled: handling one may open a box
    // whose event loop delivers the next read.
    for (const QString& piece : replies_.Take(data)) {
        if (stopped_)
            return;
        uint value = 0;
        if (HeartbeatReplyReader::ValueOf(piece, value))
            UserManager::GetInstance()->OnHeartBeatRet(value);
    }
}

}  // namespace velqo

// The meta-object code here, not in the library's shared one: a program that
// uses this class then links only what the class uses.
#include "moc_client_proxy_event_handler.cpp"
