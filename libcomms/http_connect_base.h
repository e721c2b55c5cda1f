#pragma once

// The older request base, kept for callers outside the client's own flows.

#include "libcomms/http_client_proxy.h"

#include <string>

namespace velqo {

class AbstractConnection {};

class HttpServerConfigurator {};

class HttpConnectBase : public AbstractConnection {
public:
    enum RequestMethod { kNone = 0, kGet = 1, kPost = 2, kUploadFile = 4 };
    class HttpConnectConfigurator {};

    HttpConnectBase();
    // A copy has no engine of its own until Connection() makes one, so no
    // engine or configurator ever has two owners.
    HttpConnectBase(const HttpConnectBase& other);
    HttpConnectBase& operator=(const HttpConnectBase& other);

    // Makes the engine (replacing one made before).
    virtual void Connection();
    virtual ~HttpConnectBase();
    virtual std::wstring GetUrl();
    virtual void GetHttpConfigurator(HttpConnectConfigurator& configurator);

    HttpClientProxy* GetHttpClient() const;
    HttpServerConfigurator* GetConfigurator() const;
    RequestMethod GetRequestMethod() const;
    void SetRequestMethod(RequestMethod method);

private:
    HttpClientProxy* engine_ = nullptr;
    HttpServerConfigurator* configurator_ = nullptr;
    RequestMethod method_ = kNone;
};

}  // namespace velqo
