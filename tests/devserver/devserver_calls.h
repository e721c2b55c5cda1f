#pragma once

// Calls to the binary's devserver through the client's own request classes
// and reply parsers, and plain HTTP to a server of a test's own.

#include "tools/devserver/seed_data.h"
#include "tools/devserver/server_options.h"

#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/api/login_records.h"
#include "libcomms/network_exchange.h"
#include "libcomms/role_type.h"
#include "libcomms/url_configurator.h"
#include "tests/support/dev_server_admission.h"
#include "tests/support/dev_server_process.h"

#include <gtest/gtest.h>

#include <string>

namespace velqo::test {

DevServerProcess& Server();

const SeedAccount& Seeded(int role);

// A blocking call through a request class; the reply body.
template <typename Connect, typename Request>
std::string Send(const Request& request)
{
    Connect connect(request);
    connect.connect();
    return connect.getResponse();
}

template <typename Connect, typename Request, typename Extra>
std::string Send(const Request& request, Extra extra)
{
    Connect connect(request, extra);
    connect.connect();
    return connect.getResponse();
}

// The reply record of a body; the parse must succeed.
template <typename Parser>
auto Parse(const std::string& body)
{
    Parser parser;
    EXPECT_TRUE(parser.Deserialize(body.c_str())) << body;
    return parser.GetParseObject();
}

// Logs the seeded account of role in with its password; the reply.
LoginResponse LogIn(int role);
std::string TokenOf(int role);

// GET of an endpoint of the binary's table with a query appended.
std::string Get(UrlConfigurator::Url key, const std::string& query);

// The serving command line with the extra arguments, as devserver reads it.
bool ParseServing(const QStringList& extra_arguments, ServerOptions& options, std::string& message);

// Plain exchanges with any server (the body whatever the status).
ExchangeOutcome HttpGet(const QString& url);
ExchangeOutcome HttpPostJson(const QString& url, const std::string& body);
// A login on a server of the test's own; its token (empty on failure).
std::string LogInAt(const DevServerProcess& server, int role);
// The seeded account of role, logged in there, enters the upcoming lesson.
EnterCourseRoomResponse EnterAt(const DevServerProcess& server, int role);

// The MD5 digest of a file in hex; empty when it cannot be read.
QByteArray Md5Of(const QString& path);
// What the classroom does for one page: download into folder unless a
// verified copy is there, then check the digest again.
CoursewareImgResponse FetchPage(const CoursewareImage& page, const QString& folder);

}  // namespace velqo::test
