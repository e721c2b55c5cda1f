#pragma once

#include "tools/devserver/api_reply.h"
#include "tools/devserver/connection_warden.h"
#include "tools/devserver/route_table.h"
#include "tools/devserver/server_context.h"

#include <cstddef>
#include <memory>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace velqo {

struct Endpoint;

// Bodies beyond these sizes are refused (413) as soon as that is known:
// from the announced length before reading anything, else while reading.
struct BodyLimits {
    std::size_t json = 1024 * 1024;
    // A courseware may be 100 MiB; the form around it needs a little more.
    std::size_t upload = 128 * 1024 * 1024;
};

// The development backend's HTTP side: every endpoint of the
// endpoint table answered by its handler, the files folder, the
// reset-password and speed-test pages, one log line per request on standard
// error. Slow callers are cut off by a warden (pace) and wait for no one:
// the server's pool has threads enough for every address's allowance.
class DevServer {
public:
    DevServer(ServerContext context, RouteTable routes, BodyLimits limits,
              ConnectionWarden::Limits pace = ConnectionWarden::Limits{});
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

private:
    void Install();
    void InstallLimits();
    void InstallPace();
    void InstallReporting();
    void InstallEndpoint(const Endpoint& endpoint);
    void InstallFiles();
    void InstallSpeedTest();
    std::size_t BodyCap(const std::string& path) const;
    HttpAnswer Call(const Endpoint& endpoint, const httplib::Request& request,
                    const httplib::ContentReader* reader);
    HttpAnswer Dispatch(const Endpoint& endpoint, const ApiRequest& request);
    HttpAnswer ServeFile(const std::string& relative) const;
    void Send(const HttpAnswer& answer, httplib::Response& response) const;

    ServerContext context_;
    RouteTable routes_;
    BodyLimits limits_;
    std::unique_ptr<httplib::Server> http_;
    ConnectionWarden warden_;
};

}  // namespace velqo
