#pragma once

#include "libcomms/http_client_base.h"

namespace velqo {

// The engine over Qt Network: each exchange runs in a local event loop on
// the calling thread, over that thread's one network access manager, so
// kept-alive connections are used again. No operation throws; every failure
// becomes an error body.
class HttpClientQtImpl : public HttpClientBase {
public:
    HttpClientQtImpl();
    ~HttpClientQtImpl() override;
    HttpClientQtImpl(const HttpClientQtImpl&) = delete;
    HttpClientQtImpl& operator=(const HttpClientQtImpl&) = delete;

    void Fetch(const char* url) override;
    void Submit(const char* url, const char* body, std::size_t length) override;
    // Follows redirects (http and https only).
    void Get(const char* url) override;
    // Content-Type "application/json"; redirects are not followed.
    void PostJson(const char* url, const char* body, std::size_t length) override;
    void UploadCourseware(const char* url, std::map<std::string, std::string>& parts) override;
    void UploadFile(const char* url, const char* path, std::map<std::string, std::string>& args) override;
    void DownloadVerified(const char* url, const char* path, const char* md5) override;
    void DownloadToFile(const char* url, const char* path) override;
    CHttpResponse* LastResponse() override;

private:
    // Stores what body() returns, or the 600 body when it throws.
    template <typename Body>
    void Store(Body&& body);

    CHttpResponse* response_;
};

class HttpClientQtImplFactory : public ClassFactory<HttpClientBase> {
public:
    HttpClientBase* CreateInstance() override;
};

}  // namespace velqo
