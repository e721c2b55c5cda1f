#pragma once

#include "tools/devserver/api_reply.h"
#include "tools/devserver/http_front.h"
#include "tools/devserver/route_table.h"
#include "tools/devserver/server_context.h"

#include <cstddef>
#include <memory>
#include <string>

namespace velqo {

struct Endpoint;

// Bodies beyond these sizes are refused (413) as soon as that is known:
// from the announced length before reading anything, else while reading.
struct BodyLimits {
    std::size_t json = 1024 * 1024;
    // A courseware may be 100 MiB; the form around it needs a little more.
    std::size_t upload = 128 * 1024 * 1024;
};

// The development backend's HTTP side: every endpoint of the endpoint table
// answered by its handler, the files folder, the reset-password and
// speed-test pages, one log line per request on standard error. What a
// request is, who may send its body and how large it may be are decided
// from its head: a form's sender shows its session in the address, so a
// stranger's upload is refused before any of it is read.
class DevServer {
public:
    DevServer(ServerContext context, RouteTable routes, BodyLimits limits,
              HttpFront::Limits pace = HttpFront::Limits{});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds to address (loopback unless a deployment says otherwise); port 0
    // picks a free one. Returns the bound port, or -1.
    int Bind(const std::string& address, int port);
    // Serves until Stop; false when serving could not start.
    bool Run();
    // From any thread.
    void Stop();
    // After Run: a handler was still at work when the stop's wait ran out.
    bool LeftWorkBehind() const { return front_.LeftWorkBehind(); }

private:
    std::unique_ptr<HttpExchange> Open(const HttpCall& call, HttpAnswer& refusal);
    std::unique_ptr<HttpExchange> OpenPage(const HttpCall& call, HttpAnswer& refusal);
    std::unique_ptr<HttpExchange> OpenEndpoint(const Endpoint& endpoint, const HttpCall& call,
                                               HttpAnswer& refusal);
    std::unique_ptr<HttpExchange> OpenForm(const Endpoint& endpoint, const HttpCall& call,
                                           HttpAnswer& refusal);
    HttpAnswer Dispatch(const Endpoint& endpoint, const ApiRequest& request);
    HttpAnswer ServeFile(const std::string& relative) const;

    ServerContext context_;
    RouteTable routes_;
    BodyLimits limits_;
    std::string speed_test_file_;
    HttpFront front_;
};

}  // namespace velqo
