/*
 * Supplies the concrete requests: each class holds the inputs of one kind of call and, in
 * process(), passes them to its engine inside Guarded, so an exception becomes an error body. For
 * an asynchronous send each class clones itself with its own type, which makes the worker run the
 * right process(). The clone is a snapshot: setters called on the original afterwards do not
 * affect a send already started.
 */
#include "libcomms/http_method_connects.h"

#include "libbedrock/utf8_text.h"

namespace velqo {

// GET

HttpGetConnect::HttpGetConnect() = default;

HttpGetConnect::HttpGetConnect(const std::string& url)
{
    setRequestUrl(url);
    setRequestType(kRequestGet);
}

// The base copy constructor gives the copy a new engine and a share in the callback, so the
// default is enough.
HttpGetConnect::HttpGetConnect(const HttpGetConnect& other) = default;

HttpGetConnect::~HttpGetConnect() = default;

void HttpGetConnect::connect_async()
{
    // StartAsync takes the clone over; it must not be deleted or used here.
    StartAsync(new HttpGetConnect(*this));
}

void HttpGetConnect::process()
{
    if (HttpClientProxy* engine = getClientProxy())
        Guarded([&] { engine->Get(getRequestUrl().c_str()); });
}

// JSON POST

HttpPostConnect::HttpPostConnect() = default;

HttpPostConnect::HttpPostConnect(const std::string& url, const std::string& data) : data_(data)
{
    setRequestUrl(url);
    setRequestType(kRequestPost);
}

HttpPostConnect::HttpPostConnect(const HttpPostConnect& other) = default;

HttpPostConnect::~HttpPostConnect() = default;

void HttpPostConnect::connect_async()
{
    StartAsync(new HttpPostConnect(*this));
}

void HttpPostConnect::setData(const std::string& data)
{
    data_ = data;
}

std::string HttpPostConnect::getData() const
{
    return data_;
}

void HttpPostConnect::process()
{
    // The size goes along with the pointer, so data with zero bytes is passed in full.
    if (HttpClientProxy* engine = getClientProxy())
        Guarded([&] { engine->PostJson(getRequestUrl().c_str(), data_.data(), data_.size()); });
}

// Multipart upload

HttpUploadFileConnect::HttpUploadFileConnect() = default;

HttpUploadFileConnect::HttpUploadFileConnect(const std::string& url, const std::wstring& path) : path_(path)
{
    setRequestUrl(url);
    setRequestType(kRequestUploadFile);
}

HttpUploadFileConnect::HttpUploadFileConnect(const HttpUploadFileConnect& other) = default;

HttpUploadFileConnect::~HttpUploadFileConnect() = default;

void HttpUploadFileConnect::connect_async()
{
    StartAsync(new HttpUploadFileConnect(*this));
}

void HttpUploadFileConnect::addArg(const std::string& name, const std::string& value)
{
    addArg(std::make_pair(name, value));
}

// An argument without a name is dropped. A repeated name replaces the earlier value: adding
// ("type", "1") and then ("type", "2") leaves only "2".
void HttpUploadFileConnect::addArg(std::pair<std::string, std::string> arg)
{
    if (!arg.first.empty())
        args_[arg.first] = std::move(arg.second);
}

// Merges into the arguments already present, under the same rules as a single one; it does not
// clear them first.
void HttpUploadFileConnect::addArg(Args args)
{
    // Keys in a map are const, so the name is copied while the value can be moved out of the
    // by-value parameter.
    for (auto& arg : args)
        addArg(std::make_pair(arg.first, std::move(arg.second)));
}

HttpUploadFileConnect::Args HttpUploadFileConnect::getArgs() const
{
    return args_;
}

void HttpUploadFileConnect::setFilePath(std::wstring path)
{
    path_ = std::move(path);
}

std::wstring HttpUploadFileConnect::getFilePath() const
{
    return path_;
}

void HttpUploadFileConnect::process()
{
    if (HttpClientProxy* engine = getClientProxy()) {
        Guarded([&] {
            // UploadFile takes a non-const reference, so it gets a copy; a second send starts from
            // the same arguments.
            Args args = args_;
            // The temporary strings behind both c_str() pointers live until this call returns,
            // which is enough because the engine blocks.
            engine->UploadFile(getRequestUrl().c_str(), ws2s(path_).c_str(), args);
        });
    }
}

// Download

HttpDownloadFileConnect::HttpDownloadFileConnect() = default;

HttpDownloadFileConnect::HttpDownloadFileConnect(const std::string& url, const std::wstring& path,
                                                 std::string md5)
    : path_(path), md5_(std::move(md5))
{
    // No request type is set, so getRequestType reports kRequestNone; the enum has no value for
    // downloads.
    setRequestUrl(url);
}

HttpDownloadFileConnect::HttpDownloadFileConnect(const HttpDownloadFileConnect& other) = default;

HttpDownloadFileConnect::~HttpDownloadFileConnect() = default;

void HttpDownloadFileConnect::connect_async()
{
    StartAsync(new HttpDownloadFileConnect(*this));
}

void HttpDownloadFileConnect::setFilePath(std::wstring path)
{
    path_ = std::move(path);
}

std::wstring HttpDownloadFileConnect::getFilePath() const
{
    return path_;
}

void HttpDownloadFileConnect::SetMd5(std::string md5)
{
    md5_ = std::move(md5);
}

std::string HttpDownloadFileConnect::GetMd5() const
{
    return md5_;
}

void HttpDownloadFileConnect::process()
{
    HttpClientProxy* engine = getClientProxy();
    if (engine == nullptr)
        return;
    Guarded([&] {
        // Converted inside the guarded step, so an exception from the conversion also ends as an
        // error body.
        const std::string path = ws2s(path_);
        // The verified download never accepts an empty digest, so a request without one must take
        // the plain download, where a non-empty file is enough.
        if (md5_.empty())
            engine->DownloadToFile(getRequestUrl().c_str(), path.c_str());
        else
            engine->DownloadVerified(getRequestUrl().c_str(), path.c_str(), md5_.c_str());
    });
}

}  // namespace velqo
