#pragma once

// The four kinds of request: GET, JSON POST, multipart upload and download.
// Their asynchronous send copies the object as the method class itself, so
// the worker runs the method class's own process.

#include "libcomms/http_connect_base2.h"

#include <map>
#include <string>
#include <utility>

namespace velqo {

class HttpGetConnect : public HttpConnectBase2 {
public:
    HttpGetConnect();
    explicit HttpGetConnect(const std::string& url);
    HttpGetConnect(const HttpGetConnect& other);
    HttpGetConnect& operator=(const HttpGetConnect& other) = default;
    ~HttpGetConnect() override;

    void connect_async() override;

protected:
    void process() override;
};

class HttpPostConnect : public HttpConnectBase2 {
public:
    HttpPostConnect();
    HttpPostConnect(const std::string& url, const std::string& data);
    HttpPostConnect(const HttpPostConnect& other);
    HttpPostConnect& operator=(const HttpPostConnect& other) = default;
    ~HttpPostConnect() override;

    void connect_async() override;
    void setData(const std::string& data);
    std::string getData() const;

protected:
    void process() override;

private:
    std::string data_;
};

class HttpUploadFileConnect : public HttpConnectBase2 {
public:
    using Args = std::map<std::string, std::string>;

    HttpUploadFileConnect();
    HttpUploadFileConnect(const std::string& url, const std::wstring& path);
    HttpUploadFileConnect(const HttpUploadFileConnect& other);
    HttpUploadFileConnect& operator=(const HttpUploadFileConnect& other) = default;
    ~HttpUploadFileConnect() override;

    void connect_async() override;
    // An empty name is ignored; a name given again keeps the last value.
    void addArg(const std::string& name, const std::string& value);
    void addArg(std::pair<std::string, std::string> arg);
    void addArg(Args args);
    Args getArgs() const;
    void setFilePath(std::wstring path);
    std::wstring getFilePath() const;

protected:
    void process() override;

private:
    Args args_;
    std::wstring path_;
};

class HttpDownloadFileConnect : public HttpConnectBase2 {
public:
    HttpDownloadFileConnect();
    // An empty md5 asks for a plain download, a digest for a verified one.
    HttpDownloadFileConnect(const std::string& url, const std::wstring& path, std::string md5);
    HttpDownloadFileConnect(const HttpDownloadFileConnect& other);
    HttpDownloadFileConnect& operator=(const HttpDownloadFileConnect& other) = default;
    ~HttpDownloadFileConnect() override;

    void connect_async() override;
    void setFilePath(std::wstring path);
    std::wstring getFilePath() const;
    void SetMd5(std::string md5);
    std::string GetMd5() const;

protected:
    void process() override;

private:
    std::wstring path_;
    std::string md5_;
};

}  // namespace velqo
