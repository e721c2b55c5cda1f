#pragma once

#include "libcomms/url_configurator.h"

#include "tests/support/http_stub.h"

#include <string>

namespace velqo::test {

// The binary's one endpoint table: before the first lookup, a "mirolan.cfg"
// beside this test program gives every key the value
// "http://127.0.0.1:<stub port>/api/<key name>?", served by one stub.
class EndpointFixture {
public:
    static HttpStub& Stub();
    static std::string Value(UrlConfigurator::Url key);
    // The stub path that key's value points at ("/api/<key name>").
    static QByteArray Path(UrlConfigurator::Url key);
};

}  // namespace velqo::test
