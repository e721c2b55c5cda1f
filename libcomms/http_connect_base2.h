#pragma once

#include "libcomms/http_client_proxy.h"
#include "libcomms/http_conn_callback.h"

#include <memory>
#include <string>

namespace velqo {

// The kind a request object was built as; only callers read it.
enum RequestMethod { kRequestNone = 0, kRequestGet = 1, kRequestPost = 2, kRequestUploadFile = 4 };

// What every request shares: URL, callback, kind and an engine of its own.
// The object owns the callback it was given and deletes it exactly once,
// after delivering: the caller's object after a blocking send, the worker's
// copy after an asynchronous one. Copies and assignments join the ownership
// instead of duplicating it (the last holder deletes); an asynchronous send
// hands this object's share to the worker's copy, and the object then
// delivers nothing more to that callback.
class HttpConnectBase2 {
public:
    HttpConnectBase2();
    HttpConnectBase2(const HttpConnectBase2& other);
    HttpConnectBase2& operator=(const HttpConnectBase2& other);
    virtual ~HttpConnectBase2();

    // Performs the call on this thread, then hands the body to the callback.
    void connect();
    // Performs the call on a worker with a copy of the method class; returns
    // at once. The copy takes the callback over.
    virtual void connect_async() = 0;

    // Body of the engine's last reply, up to its first zero byte.
    std::string getResponse();

    void setRequestUrl(const std::string& url);
    std::string getRequestUrl() const;
    void setRespCallback(HttpConnCallback* callback);
    HttpConnCallback* getRespCallBack() const;
    void setRequestType(RequestMethod method);
    RequestMethod getRequestType() const;
    void SetAsync(const bool& async);
    bool GetAsync() const;

protected:
    HttpClientProxy* getClientProxy();
    virtual void handleResponse();
    virtual void process() = 0;

    // Runs a step of process; an exception becomes the 600 body.
    template <typename Step>
    void Guarded(Step&& step);
    // The asynchronous send of copy, a heap copy of this object.
    void StartAsync(HttpConnectBase2* copy);

private:
    void RunOnWorker();
    void StoreErrorBody();
    void DeliverSafely();

    std::string url_;
    bool async_ = false;
    HttpConnCallback* callback_ = nullptr;
    RequestMethod method_ = kRequestNone;
    HttpClientProxy* engine_;
    // Ownership of callback_; empty once handed to a worker.
    std::shared_ptr<HttpConnCallback> callback_share_;
};

template <typename Step>
void HttpConnectBase2::Guarded(Step&& step)
{
    try {
        step();
    } catch (...) {
        StoreErrorBody();
    }
}

}  // namespace velqo
