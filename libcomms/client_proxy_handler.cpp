/*
 * Gives channel handlers default behaviour: most events do nothing or print a line, and received
 * bytes are cut at the first NUL and passed to HandleData, the method to override for text.
 */
#include "libcomms/client_proxy_handler.h"

#include <cstring>
#include <iostream>

namespace velqo {

void ClientProxyHandlerImpl::OnConnected(uint64_t, uint64_t) {}

void ClientProxyHandlerImpl::OnDisconnected(uint64_t, uint64_t)
{
    std::cout << "DISCONNECTION" << std::endl;
}

void ClientProxyHandlerImpl::OnLoggedIn(uint64_t, uint64_t) {}

void ClientProxyHandlerImpl::OnLoggedOut(uint64_t, uint64_t)
{
    std::cout << "LOGGEDOUT" << std::endl;
}

void ClientProxyHandlerImpl::OnReadData(const char* data, int length)
{
    // HandleData is still called, with an empty string, so overrides must accept one.
    if (data == nullptr || length <= 0) {
        HandleData(std::string());
        return;
    }
    const auto size = static_cast<std::size_t>(length);
    // The search stays within length, so data needs no terminator. For the five bytes "ab\0cd" the
    // NUL is at offset 2 and HandleData gets "ab"; the rest is dropped.
    const void* nul = std::memchr(data, '\0', size);
    const std::size_t text_length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : size;
    HandleData(std::string(data, text_length));
}

void ClientProxyHandlerImpl::HandleData(std::string) {}

void ClientProxyHandlerImpl::SetClientProxy(ClientProxy* proxy)
{
    proxy_ = proxy;
}

ClientProxy* ClientProxyHandlerImpl::GetClientProxy()
{
    return proxy_;
}

}  // namespace velqo
