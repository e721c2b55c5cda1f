#pragma once

// Where each endpoint key of "application.api" lives on the development
// backend. The configuration the build writes and the routes the server
// answers both come from this one table, so they cannot drift apart.

#include "libcomms/url_configurator.h"

#include <string>
#include <vector>

namespace velqo {

// The port devserver listens on unless told otherwise; build/bin/mirolan.cfg
// points every endpoint at it.
inline constexpr int kDevServerDefaultPort = 18680;
// The development broker the written client configuration points at.
inline constexpr int kDevBrokerDefaultPort = 18683;
// Where it serves unless told otherwise.
inline constexpr char kDevServerHost[] = "127.0.0.1";

enum class EndpointMethod { kGet, kPost };

// What a request of the endpoint carries.
enum class EndpointBody {
    kNone,       // GET: its values in the query
    kJson,       // POST: a JSON object
    kMultipart,  // POST: a form with a file
};

struct Endpoint {
    UrlConfigurator::Url key;
    EndpointMethod method;
    EndpointBody body;
    const char* path;
    // The configured value ends with "?" because the client appends its
    // query text to it directly.
    bool takes_query;
};

// Every HTTP endpoint key, in key order: all keys but "req_heartbeat", which
// names the host of the server channel rather than a URL.
const std::vector<Endpoint>& EndpointTable();
const Endpoint* FindEndpoint(UrlConfigurator::Url key);
const Endpoint* FindEndpointByPath(const std::string& path);

// The value "mirolan.cfg" holds for key when clients reach the server by
// host (a name or address) on port, and its heartbeat channel by
// heartbeat_host.
std::string EndpointValue(UrlConfigurator::Url key, const std::string& host, int port,
                          const std::string& heartbeat_host);

// The reset-password page the login windows open, and the folder of files
// the server hands out (page images, documents, uploads).
inline constexpr char kResetPasswordPath[] = "/client/reset-password";
inline constexpr char kFilesPath[] = "/files/";

// The speed-test page of the device test's speed-test window ("mirolan.cfg":
// "application.devicetest" "speedtest"), and the two transfers it times.
inline constexpr char kSpeedTestPath[] = "/client/speed-test";
inline constexpr char kSpeedTestDownloadPath[] = "/client/speed-test/download";
inline constexpr char kSpeedTestUploadPath[] = "/client/speed-test/upload";

// "http://<host>:<port>", without a slash at the end.
std::string BaseUrl(const std::string& host, int port);

}  // namespace velqo
