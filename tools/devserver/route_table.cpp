/*
 * Maps endpoint keys to handlers, with Standard letting each endpoint group add its own. Missing
 * checks the result against EndpointTable and lists the keys left without a handler.
 */
#include "tools/devserver/route_table.h"

#include "tools/devserver/endpoint_groups.h"
#include "tools/devserver/endpoint_table.h"

namespace velqo {

void RouteTable::Add(UrlConfigurator::Url key, EndpointHandler handler)
{
    // A repeated key replaces the earlier handler, so in Standard a later group would win.
    handlers_[key] = std::move(handler);
}

const EndpointHandler* RouteTable::Find(UrlConfigurator::Url key) const
{
    const auto found = handlers_.find(key);
    // The pointer refers into handlers_, so it must not outlive the table.
    return found == handlers_.end() ? nullptr : &found->second;
}

std::vector<UrlConfigurator::Url> RouteTable::Missing() const
{
    std::vector<UrlConfigurator::Url> missing;
    for (const Endpoint& endpoint : EndpointTable()) {
        if (Find(endpoint.key) == nullptr)
            missing.push_back(endpoint.key);
    }
    return missing;
}

RouteTable RouteTable::Standard()
{
    RouteTable routes;
    AddLoginEndpoints(routes);
    AddCourseEndpoints(routes);
    AddClassroomEndpoints(routes);
    AddCoursewareEndpoints(routes);
    AddUploadEndpoints(routes);
    AddRecordingEndpoints(routes);
    AddSupportEndpoints(routes);
    AddPageEndpoints(routes);
    return routes;
}

}  // namespace velqo
