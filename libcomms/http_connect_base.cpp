/*
 * Holds a request method and an engine that exists only after Connection() has run. Until then
 * GetHttpClient returns null.
 */
#include "libcomms/http_connect_base.h"

#include "libcomms/http_client_qt_impl.h"

namespace velqo {

HttpConnectBase::HttpConnectBase() = default;

// The two pointers keep their null initialisers, so the copy needs its own Connection() call.
HttpConnectBase::HttpConnectBase(const HttpConnectBase& other)
    : AbstractConnection(other), method_(other.method_)
{
}

// Only the method is taken over; the engine already held here stays in use.
HttpConnectBase& HttpConnectBase::operator=(const HttpConnectBase& other)
{
    method_ = other.method_;
    return *this;
}

void HttpConnectBase::Connection()
{
    HttpClientQtImplFactory factory;
    // Pointers obtained earlier from GetHttpClient are dead after this.
    delete engine_;
    engine_ = new HttpClientProxy(&factory);
}

HttpConnectBase::~HttpConnectBase()
{
    delete engine_;
    delete configurator_;
}

std::wstring HttpConnectBase::GetUrl()
{
    return std::wstring();
}

void HttpConnectBase::GetHttpConfigurator(HttpConnectConfigurator&) {}

HttpClientProxy* HttpConnectBase::GetHttpClient() const
{
    return engine_;
}

HttpServerConfigurator* HttpConnectBase::GetConfigurator() const
{
    return configurator_;
}

HttpConnectBase::RequestMethod HttpConnectBase::GetRequestMethod() const
{
    return method_;
}

void HttpConnectBase::SetRequestMethod(RequestMethod method)
{
    method_ = method;
}

}  // namespace velqo
