#pragma once

#include "tools/devserver/api_reply.h"
#include "tools/devserver/api_request.h"
#include "tools/devserver/server_context.h"

#include "libcomms/url_configurator.h"

#include <functional>
#include <map>
#include <vector>

namespace velqo {

using EndpointHandler = std::function<HttpAnswer(ServerContext&, const ApiRequest&)>;

// The handler of each endpoint key. Each group of endpoints registers its
// keys from a file of its own (endpoint_groups.h).
class RouteTable {
public:
    void Add(UrlConfigurator::Url key, EndpointHandler handler);
    const EndpointHandler* Find(UrlConfigurator::Url key) const;
    // Endpoint keys of the table without a handler.
    std::vector<UrlConfigurator::Url> Missing() const;

    // Every group of the development backend.
    static RouteTable Standard();

private:
    std::map<UrlConfigurator::Url, EndpointHandler> handlers_;
};

}  // namespace velqo
