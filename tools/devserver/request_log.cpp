#include "tools/devserver/request_log.h"

#include "tools/devserver/endpoint_table.h"

#include <QDateTime>

#include <cstdio>

namespace velqo {

namespace {

// The code of an error envelope, which the server writes with "hasError"
// and "code" first.
std::string ErrorCode(const std::string& body)
{
    static const std::string prefix = "{\"hasError\":true,\"code\":";
    if (body.compare(0, prefix.size(), prefix) != 0)
        return std::string();
    const std::size_t end = body.find(',', prefix.size());
    return " code=" +
           body.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
}

}  // namespace

std::string RequestLogLine(const std::string& method, const std::string& path, int status,
                           const std::string& body, std::size_t answered_bytes)
{
    const Endpoint* endpoint = FindEndpointByPath(path);
    const std::string key =
        endpoint ? std::string(" ") + UrlKeyName(static_cast<std::size_t>(endpoint->key)) : std::string();
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() + " " +
           method + " " + path + key + " -> " + std::to_string(status) + ErrorCode(body) + " (" +
           std::to_string(answered_bytes) + " bytes)";
}

void WriteRequestLog(const std::string& line)
{
    // One call per line: the stream's lock keeps lines of parallel requests
    // whole.
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace velqo
