#pragma once

#include "mirolan/backend/http_connection_callback2.h"

#include <map>
#include <memory>

namespace velqo {

// One reply callback of each kind under a request id (0 to 32; 18 holds
// none), owned here. Building it also registers the reply records with Qt's
// type system under the names the facade's signals use, so that queued
// signals can carry them. The map is filled once and only read afterwards,
// from any thread.
class ResponseCallbackRegistry {
public:
    using RequestId = int;
    static constexpr RequestId kCoursewareImg = 23;

    ResponseCallbackRegistry();
    ~ResponseCallbackRegistry();
    ResponseCallbackRegistry(const ResponseCallbackRegistry&) = delete;
    ResponseCallbackRegistry& operator=(const ResponseCallbackRegistry&) = delete;

    // The callback of id; nullptr for 18 and for ids outside the table. A
    // request must get it wrapped in a ForwardingCallback, never as it is
    // (the request would delete it).
    HttpConnectionCallback2* GetCallback(RequestId id) const;

private:
    void Add(RequestId id, HttpConnectionCallback2* callback);

    std::map<RequestId, std::unique_ptr<HttpConnectionCallback2>> callbacks_;
};

}  // namespace velqo
