#pragma once

namespace velqo {

class ClientNetworkConfigurator;

// Tells the heartbeat's socket client where to connect.
class ServerConfigurator {
public:
    virtual ~ServerConfigurator() = default;
    // A new configurator the caller owns.
    virtual ClientNetworkConfigurator* CreateNetworkConfigurator() = 0;
};

// The backend's heartbeat channel: the host of "req_heartbeat", port 30000
// (another port for tests).
class ProtobufSocketServer : public ServerConfigurator {
public:
    static constexpr int kHeartbeatPort = 30000;

    explicit ProtobufSocketServer(int port = kHeartbeatPort) : port_(port) {}

    ClientNetworkConfigurator* CreateNetworkConfigurator() override;

private:
    int port_;
};

}  // namespace velqo
