#pragma once

// The event interface of the server channel and its default implementation,
// from which callers derive.

#include <cstdint>
#include <string>

namespace velqo {

class ClientProxy;

class IoEventHandler {};

class ClientProxyHandler : public IoEventHandler {
public:
    // A first number other than 0 means the connection was not established.
    virtual void OnConnected(uint64_t status, uint64_t detail) = 0;
    virtual void OnDisconnected(uint64_t status, uint64_t detail) = 0;
    virtual void OnLoggedIn(uint64_t status, uint64_t detail) = 0;
    virtual void OnLoggedOut(uint64_t status, uint64_t detail) = 0;
    virtual void OnReadData(const char* data, int length) = 0;

protected:
    // Handlers are never deleted through this interface.
    ~ClientProxyHandler() = default;
};

class ClientProxyHandlerImpl : public ClientProxyHandler {
public:
    ClientProxyHandlerImpl() = default;
    virtual ~ClientProxyHandlerImpl() = default;

    void OnConnected(uint64_t status, uint64_t detail) override;
    void OnDisconnected(uint64_t status, uint64_t detail) override;
    void OnLoggedIn(uint64_t status, uint64_t detail) override;
    void OnLoggedOut(uint64_t status, uint64_t detail) override;
    // Hands the chunk up to its first NUL byte to HandleData.
    void OnReadData(const char* data, int length) override;

    virtual void HandleData(std::string data);
    virtual void SetClientProxy(ClientProxy* proxy);
    virtual ClientProxy* GetClientProxy();

private:
    ClientProxy* proxy_ = nullptr;
};

}  // namespace velqo
