#pragma once

// The persistent server channel: plain UTF-8 text over TCP without framing.
// Everything runs on the thread that creates the proxy, which must run a Qt
// event loop; handler calls come on that thread only.

#include <QString>

#include <cstdint>

namespace velqo {

class ClientNetworkConfigurator;
class ClientProxyHandler;
class SocketClient;
struct ClientHeartbeatRequest;
struct SocketLoginRequest;

class ClientProxy {
public:
    ClientProxy();
    explicit ClientProxy(ClientProxyHandler* handler);
    // Closes the connection without calling the handler.
    virtual ~ClientProxy();
    ClientProxy(const ClientProxy&) = delete;
    ClientProxy& operator=(const ClientProxy&) = delete;

    void SetNetworkConfigurator(ClientNetworkConfigurator& configurator);
    const ClientNetworkConfigurator& GetNetworkConfigurator() const;
    // Default 8000 ms; applies to both ways of connecting.
    void SetConnectTimeout(int timeout_ms);

    // Blocks until connected (OnConnected(0, 0) before it returns) or failed
    // (OnConnected(2, 0)); an existing connection is kept without any call.
    void Connection();
    // The same events, from the event loop; returns at once.
    void ConnectionAsync();

    // Returns the UTF-8 byte count of text, whether or not it was written.
    int32_t Send(const QString& text);
    // The same bytes, queued without waiting for the write (a peer that
    // stops reading cannot freeze the caller's thread).
    int32_t SendAsync(const QString& text);
    void Heartbeat(ClientHeartbeatRequest& request);

    void login(SocketLoginRequest& request);
    void logout();
    // Entry point of the framed protocol: 1001 logged in, 9999 disconnected.
    void OnCallback(int32_t code, char* data, char* extra, uint32_t length);

    SocketClient* GetSocketClient() const { return socket_client_; }

private:
    ClientProxyHandler* handler_ = nullptr;
    SocketClient* socket_client_ = nullptr;
    ClientNetworkConfigurator* configurator_ = nullptr;
};

// The heartbeat as the channel writes it: indented JSON, keys sorted, ending
// with a line feed.
QByteArray HeartbeatText(const ClientHeartbeatRequest& request);

}  // namespace velqo
