#pragma once

#include "libcomms/http_conn_callback.h"

#include <string>
#include <utility>

namespace velqo {

// Base of the client's reply callbacks. The request object that delivers a
// reply deletes the callback it was given, so a callback is made per send;
// one that must outlive its send goes out wrapped in a ForwardingCallback.
class HttpConnectionCallback2 : public HttpConnCallback {
public:
    HttpConnectionCallback2();
    HttpConnectionCallback2(const HttpConnectionCallback2&);
    ~HttpConnectionCallback2() override;
    HttpConnectionCallback2& operator=(const HttpConnectionCallback2&) = default;

    // The reply record R of body, read by its parser REx. A body that is not
    // a JSON object (an HTML error page, a cut-off reply) gives an error
    // record (600 "request error"), never a default record that would pass
    // for success.
    template <typename R, typename REx>
    static R ParseResponse(const std::string& body);

    // Callbacks alive in the process (made and not yet deleted).
    static int Alive();

private:
    static bool IsJsonObject(const std::string& body);
};

// The error record of a reply that could not be read.
template <typename R>
void MarkUnreadable(R& record)
{
    record.hasError = true;
    record.code = 600;
    record.message = "request error";
}

template <typename R, typename REx>
R HttpConnectionCallback2::ParseResponse(const std::string& body)
{
    REx parser;
    R result;
    // A parser that refuses a JSON object (a payload of an unexpected shape)
    // still leaves the envelope it read.
    if (parser.Deserialize(body.c_str()) || IsJsonObject(body)) {
        result = std::move(parser.GetParseObjectRef());
    } else {
        MarkUnreadable(result);
    }
    return result;
}

}  // namespace velqo
