/*
 * Turns each interface call into one blocking exchange and keeps its result in a single response
 * object. Every operation passes its work as a lambda to Store, which runs it and writes either
 * the returned body or an error body. Arguments are converted inside the lambda, so a failure
 * there is handled like a failed exchange. Callers read the result through LastResponse before
 * starting the next operation, which overwrites it.
 */
#include "libcomms/http_client_qt_impl.h"

#include "libcomms/error_body.h"
#include "libcomms/file_download.h"
#include "libcomms/multipart_body.h"
#include "libcomms/network_exchange.h"

#include <QDebug>

namespace velqo {

namespace {

// A null argument becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

}  // namespace

HttpClientQtImpl::HttpClientQtImpl() : response_(new CHttpResponse) {}

HttpClientQtImpl::~HttpClientQtImpl()
{
    delete response_;
}

template <typename Body>
void HttpClientQtImpl::Store(Body&& body)
{
    try {
        // The body is complete before SetBody is called, so the previous reply stays in place
        // while the exchange runs.
        response_->SetBody(body());
    } catch (const std::exception& error) {
        qWarning() << "libcomms: exchange failed:" << error.what();
        response_->SetBody(ErrorBody(error_code::kRequestError, "request error"));
    }
}

void HttpClientQtImpl::Fetch(const char* url)
{
    Get(url);
}

void HttpClientQtImpl::Submit(const char* url, const char* body, std::size_t length)
{
    PostJson(url, body, length);
}

void HttpClientQtImpl::Get(const char* url)
{
    Store([&] {
        return ReadReply(NetworkExchange::Get(NetworkExchange::HttpUrl(Text(url)), Redirects::kFollow));
    });
}

void HttpClientQtImpl::PostJson(const char* url, const char* body, std::size_t length)
{
    Store([&] {
        // A null body is sent as empty whatever length says. Otherwise the length counts, not a
        // terminator, so zero bytes inside the data are kept.
        const QByteArray data(body ? body : "", body ? static_cast<int>(length) : 0);
        return ReadReply(NetworkExchange::PostJson(NetworkExchange::HttpUrl(Text(url)), data));
    });
}

void HttpClientQtImpl::UploadCourseware(const char* url, std::map<std::string, std::string>& parts)
{
    Store([&] {
        // find leaves the caller's map unchanged, where the index operator would add an empty
        // entry that then reached the upload. A missing entry is checked as an empty path.
        const auto original = parts.find("originalFile");
        const int check = CheckUploadFile(original == parts.end() ? std::string() : original->second);
        // A non-zero check ends the call before anything is sent; the body then carries that code
        // with an empty message.
        if (check != 0)
            return ErrorBody(check, std::string());
        return ReadReply(NetworkExchange::PostMultipart(
            WithFormToken(NetworkExchange::HttpUrl(Text(url)), parts), CoursewareUploadBody(parts)));
    });
}

void HttpClientQtImpl::UploadFile(const char* url, const char* path, std::map<std::string, std::string>& args)
{
    Store([&] {
        const int check = CheckUploadFile(Text(path));
        if (check != 0)
            return ErrorBody(check, std::string());
        return ReadReply(NetworkExchange::PostMultipart(
            WithFormToken(NetworkExchange::HttpUrl(Text(url)), args), FileUploadBody(Text(path), args)));
    });
}

void HttpClientQtImpl::DownloadVerified(const char* url, const char* path, const char* md5)
{
    Store([&] { return DownloadVerifiedBody(Text(url), Text(path), Text(md5)); });
}

void HttpClientQtImpl::DownloadToFile(const char* url, const char* path)
{
    Store([&] { return DownloadToFileBody(Text(url), Text(path)); });
}

CHttpResponse* HttpClientQtImpl::LastResponse()
{
    // The same object for the engine's whole life; its content changes with each operation.
    return response_;
}

HttpClientBase* HttpClientQtImplFactory::CreateInstance()
{
    // The caller owns the new engine; HttpClientProxy deletes it in its destructor.
    return new HttpClientQtImpl;
}

}  // namespace velqo
