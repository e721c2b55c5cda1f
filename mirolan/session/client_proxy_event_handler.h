#pragma once

// The heartbeat channel's event handler: beats every 15000 ms while
// connected, tries to connect again every 5000 ms while not, and hands every
// reply value the server sends to the session store. Lives on the
// user-interface thread; nothing here waits for the network (connecting and
// writing are left to the event loop).

#include "mirolan/session/heartbeat_reply_reader.h"

#include "libbedrock/api/session_records.h"
#include "libcomms/client_proxy_handler.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <string>

namespace velqo {

struct HeartbeatTimings {
    int beat_ms = 15000;
    int retry_ms = 5000;
    // How long one connection attempt may take.
    int connect_ms = 8000;
};

class ClientProxyEventHandler : public QObject, public ClientProxyHandlerImpl {
    Q_OBJECT
public:
    static constexpr int kTypeBeat = 1;
    static constexpr int kTypeFirst = 2;
    static constexpr int kTypeAfterReconnect = 3;
    // Keeps userMark and token of request; the first heartbeat has type 2.
    explicit ClientProxyEventHandler(const ClientHeartbeatRequest& request,
                                     HeartbeatTimings timings = HeartbeatTimings());
    // Deletes the socket client it was given.
    ~ClientProxyEventHandler() override;

    // The first connection attempt (the socket client must be set).
    void Connect();

    void OnConnected(uint64_t status, uint64_t detail) override;
    void OnDisconnected(uint64_t status, uint64_t detail) override;
    void OnLoggedIn(uint64_t status, uint64_t detail) override;
    void OnLoggedOut(uint64_t status, uint64_t detail) override;
    void HandleData(std::string data) override;

    // One reconnection attempt; a tick while one is under way leaves it be.
    void Reconnect();
    // For good: no heartbeat, reconnection or reply after it (the session
    // it speaks for has ended).
    void Stop();
    static QString BuildHeartbeatJson(const ClientHeartbeatRequest& request);

    // For tests and logs.
    bool IsConnected() const { return connected_; }
    int Type() const { return request_.type; }
    int Interval() const { return timer_.interval(); }
    bool TimerActive() const { return timer_.isActive(); }

signals:
    void SigStartTimer(int millsecond);

public slots:
    void StartTimer(int millsecond);
    void OnTimer();

private:
    void Dial();
    void SendHeartbeat();

    bool connected_ = false;
    bool dialing_ = false;
    bool stopped_ = false;
    QTimer timer_;
    ClientHeartbeatRequest request_;
    HeartbeatTimings timings_;
    HeartbeatReplyReader replies_;
};

}  // namespace velqo
