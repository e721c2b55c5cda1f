/*
 * Puts an owning wrapper with the engine's own interface between request objects and the engine.
 * The engine is created with the wrapper and deleted with it, and it holds the last reply between
 * calls.
 */
#pragma once

#include "libcomms/http_client_base.h"

namespace velqo {

// Owns one engine made by a factory and forwards every operation to it.
class HttpClientProxy : public HttpClientBase {
public:
    explicit HttpClientProxy(ClassFactory<HttpClientBase>* factory);
    ~HttpClientProxy() override;
    // A copy would hold the same engine pointer, and both destructors would delete it.
    HttpClientProxy(const HttpClientProxy&) = delete;
    HttpClientProxy& operator=(const HttpClientProxy&) = delete;

    void Fetch(const char* url) override;
    void Submit(const char* url, const char* body, std::size_t length) override;
    void Get(const char* url) override;
    void PostJson(const char* url, const char* body, std::size_t length) override;
    void UploadCourseware(const char* url, std::map<std::string, std::string>& parts) override;
    void UploadFile(const char* url, const char* path, std::map<std::string, std::string>& args) override;
    void DownloadVerified(const char* url, const char* path, const char* md5) override;
    void DownloadToFile(const char* url, const char* path) override;
    // The reply belongs to the engine; for HttpClientQtImpl the pointer is dead once this proxy is
    // destroyed.
    CHttpResponse* LastResponse() override;

private:
    // Set once in the constructor; may be null.
    HttpClientBase* engine_;
};

}  // namespace velqo
