/*
 * Runs a request either on the calling thread or on a worker, and hands the reply body to the
 * callback. In both cases process(), supplied by the derived class, leaves its reply in the
 * engine, and handleResponse then reads it from there, so that order must hold. An asynchronous
 * send works on a heap copy with its own engine and moves the callback's ownership to it, so the
 * two objects share no reply.
 */
#include "libcomms/http_connect_base2.h"

#include "libbedrock/log_mask.h"
#include "libcomms/detached_workers.h"
#include "libcomms/error_body.h"
#include "libcomms/http_client_qt_impl.h"
#include "libcomms/smart_array_ptr.h"

#include <QDebug>

#include <cstring>
#include <exception>
#include <memory>

namespace velqo {

namespace {

// The factory can be a local because the proxy uses it only while being constructed.
HttpClientProxy* NewEngine()
{
    HttpClientQtImplFactory factory;
    return new HttpClientProxy(&factory);
}

}  // namespace

HttpConnectBase2::HttpConnectBase2() : engine_(NewEngine()) {}

HttpConnectBase2::HttpConnectBase2(const HttpConnectBase2& other)
    : url_(other.url_),
      async_(other.async_),
      callback_(other.callback_),
      method_(other.method_),
      engine_(NewEngine()),
      callback_share_(other.callback_share_)
{
}

// The engine is left out, so this object keeps its own engine and last reply. Replacing the share
// deletes the former callback if no other holder remains.
HttpConnectBase2& HttpConnectBase2::operator=(const HttpConnectBase2& other)
{
    if (this == &other)
        return *this;
    callback_share_ = other.callback_share_;
    url_ = other.url_;
    async_ = other.async_;
    callback_ = other.callback_;
    method_ = other.method_;
    return *this;
}

HttpConnectBase2::~HttpConnectBase2()
{
    delete engine_;
    // GET addresses carry the session token in their query.
    qDebug().noquote() << QString::fromStdString(LogMask::Masked(url_)) + ":" + (async_ ? "true" : "false");
}

void HttpConnectBase2::connect()
{
    process();
    handleResponse();
}

std::string HttpConnectBase2::getResponse()
{
    CHttpResponse* response = engine_ ? engine_->LastResponse() : nullptr;
    if (response == nullptr)
        return std::string();
    const std::vector<char>& body = response->body();
    // One byte more than the body and zero-filled, so the text is terminated even for an empty
    // body. The string made from it ends at the first zero: the bytes a, b, 0, c give "ab".
    auto_array_ptr<char> buffer(new char[body.size() + 1]());
    if (!body.empty())
        std::memcpy(buffer.get(), body.data(), body.size());
    return std::string(buffer.get());
}

void HttpConnectBase2::setRequestUrl(const std::string& url)
{
    url_ = url;
}

std::string HttpConnectBase2::getRequestUrl() const
{
    return url_;
}

void HttpConnectBase2::setRespCallback(HttpConnCallback* callback)
{
    // Resetting the share to the pointer it already holds would delete the callback and keep a
    // dead pointer. After an asynchronous send it would create a second owner beside the worker's
    // copy.
    if (callback == callback_)
        return;
    callback_ = callback;
    callback_share_.reset(callback);
}

HttpConnCallback* HttpConnectBase2::getRespCallBack() const
{
    return callback_;
}

void HttpConnectBase2::setRequestType(RequestMethod method)
{
    method_ = method;
}

RequestMethod HttpConnectBase2::getRequestType() const
{
    return method_;
}

void HttpConnectBase2::SetAsync(const bool& async)
{
    async_ = async;
}

bool HttpConnectBase2::GetAsync() const
{
    return async_;
}

HttpClientProxy* HttpConnectBase2::getClientProxy()
{
    return engine_;
}

void HttpConnectBase2::handleResponse()
{
    // Only a holder delivers: after an asynchronous send the worker does.
    if (callback_share_)
        callback_share_->handle(getResponse());
}

// Takes ownership of copy, which must come from new: the worker deletes it, or the catch block
// does.
void HttpConnectBase2::StartAsync(HttpConnectBase2* copy)
{
    async_ = true;
    copy->async_ = true;
    if (callback_ && !callback_share_)
        qWarning() << "libcomms: callback already handed to an earlier send";
    // The copy constructor had already joined the share; the move also empties this object's
    // share, so a later connect() here does not deliver to that callback again.
    copy->callback_share_ = std::move(callback_share_);
    try {
        DetachedWorkers::Instance().Start([copy] { copy->RunOnWorker(); });
    } catch (...) {
        // No worker: the callback still gets exactly one body, here.
        qWarning() << "libcomms: no worker thread for" << QString::fromStdString(LogMask::Masked(url_));
        std::unique_ptr<HttpConnectBase2> owned(copy);
        owned->async_ = false;
        // Must precede the delivery, which reads its body from the engine's last reply.
        owned->StoreErrorBody();
        owned->DeliverSafely();
    }
}

// Runs on the worker thread, so the callback's handle is called there too and must not assume the
// sender's thread.
void HttpConnectBase2::RunOnWorker()
{
    // Deletes this object on return, after the delivery, and with it its share of the callback.
    std::unique_ptr<HttpConnectBase2> self(this);
    async_ = false;
    Guarded([this] { process(); });
    DeliverSafely();
}

void HttpConnectBase2::StoreErrorBody()
{
    if (CHttpResponse* response = engine_ ? engine_->LastResponse() : nullptr)
        response->SetBody(ErrorBody(error_code::kRequestError, "request error"));
}

// Keeps a throwing callback from unwinding into the worker thread or into the caller of a send
// that found no worker.
void HttpConnectBase2::DeliverSafely()
{
    try {
        handleResponse();
    } catch (const std::exception& error) {
        qWarning() << "libcomms: response callback failed:" << error.what();
    } catch (...) {
        qWarning() << "libcomms: response callback failed";
    }
}

}  // namespace velqo
