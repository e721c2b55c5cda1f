#pragma once

#include <string>

namespace velqo {

// Receives the reply body of one send. Created on the heap by the caller and
// deleted by the request object that delivers the reply.
class HttpConnCallback {
public:
    virtual ~HttpConnCallback();
    virtual void handle(const std::string& body) = 0;
};

}  // namespace velqo
