/*
 * Passes each call on to the engine that the factory made in the constructor. Without an engine,
 * because the factory was null or returned null, operations do nothing and LastResponse returns
 * null, so callers must test that pointer before reading a body.
 */
#include "libcomms/http_client_proxy.h"

namespace velqo {

// The factory is used only during this call and not kept, so it may be a local variable of the
// caller.
HttpClientProxy::HttpClientProxy(ClassFactory<HttpClientBase>* factory)
    : engine_(factory ? factory->CreateInstance() : nullptr)
{
}

HttpClientProxy::~HttpClientProxy()
{
    delete engine_;
}

void HttpClientProxy::Fetch(const char* url)
{
    if (engine_)
        engine_->Fetch(url);
}

void HttpClientProxy::Submit(const char* url, const char* body, std::size_t length)
{
    if (engine_)
        engine_->Submit(url, body, length);
}

void HttpClientProxy::Get(const char* url)
{
    if (engine_)
        engine_->Get(url);
}

void HttpClientProxy::PostJson(const char* url, const char* body, std::size_t length)
{
    if (engine_)
        engine_->PostJson(url, body, length);
}

// The interface's own version is an empty body, so without this override the upload would silently
// stop at the proxy.
void HttpClientProxy::UploadCourseware(const char* url, std::map<std::string, std::string>& parts)
{
    if (engine_)
        engine_->UploadCourseware(url, parts);
}

void HttpClientProxy::UploadFile(const char* url, const char* path, std::map<std::string, std::string>& args)
{
    if (engine_)
        engine_->UploadFile(url, path, args);
}

void HttpClientProxy::DownloadVerified(const char* url, const char* path, const char* md5)
{
    if (engine_)
        engine_->DownloadVerified(url, path, md5);
}

void HttpClientProxy::DownloadToFile(const char* url, const char* path)
{
    if (engine_)
        engine_->DownloadToFile(url, path);
}

CHttpResponse* HttpClientProxy::LastResponse()
{
    return engine_ ? engine_->LastResponse() : nullptr;
}

}  // namespace velqo
