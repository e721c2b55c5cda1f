#pragma once

#include "libcomms/http_conn_callback.h"

#include <string>

namespace velqo {

// One send's stand-in for a callback that outlives the send (an entry of
// the response-callback registry): the request deletes this wrapper after
// delivering, never the callback it forwards to.
class ForwardingCallback : public HttpConnCallback {
public:
    explicit ForwardingCallback(HttpConnCallback* target);
    void handle(const std::string& body) override;

private:
    HttpConnCallback* target_;
};

}  // namespace velqo
