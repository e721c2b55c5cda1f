#pragma once

#include <string>

namespace velqo {

// One line per request on standard error: time, method, path (the query is
// left out: it carries tokens), the endpoint key, HTTP status, the envelope
// code of an error reply and the size of the answer.
std::string RequestLogLine(const std::string& method, const std::string& path, int status,
                           const std::string& body, std::size_t answered_bytes);
void WriteRequestLog(const std::string& line);

}  // namespace velqo
