#pragma once

// The HTTP engine interface. Every operation blocks until its exchange has
// finished and leaves the reply body (or an error body in the backend's
// envelope form) in LastResponse(). URLs and paths are UTF-8 text.

#include "hostprobe/class_factory.h"
#include "libcomms/http_response.h"

#include <cstddef>
#include <map>
#include <string>

namespace velqo {

class HttpClientBase {
public:
    virtual ~HttpClientBase() = default;

    virtual void Fetch(const char* url) = 0;
    virtual void Submit(const char* url, const char* body, std::size_t length) = 0;
    virtual void Get(const char* url) = 0;
    virtual void PostJson(const char* url, const char* body, std::size_t length) = 0;
    // Multipart upload of a source document ("originalFile"), its PDF
    // ("pdfFile") and text fields; the interface's own version does nothing.
    virtual void UploadCourseware(const char* url, std::map<std::string, std::string>& parts) {}
    virtual void UploadFile(const char* url, const char* path, std::map<std::string, std::string>& args) = 0;
    virtual void DownloadVerified(const char* url, const char* path, const char* md5) = 0;
    virtual void DownloadToFile(const char* url, const char* path) = 0;
    virtual CHttpResponse* LastResponse() = 0;
};

}  // namespace velqo
