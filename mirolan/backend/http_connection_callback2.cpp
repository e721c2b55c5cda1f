/*
 * Keeps one process-wide atomic count of callback objects and tests whether a reply body parses as
 * a JSON object.
 */
#include "mirolan/backend/http_connection_callback2.h"

#include "libbedrock/api/serializable.h"

#include <atomic>

namespace velqo {

namespace {

std::atomic<int> g_alive{0};

}  // namespace

HttpConnectionCallback2::HttpConnectionCallback2()
{
    ++g_alive;
}

// A copy counts as its own object, because its destructor subtracts one as well.
HttpConnectionCallback2::HttpConnectionCallback2(const HttpConnectionCallback2&) : HttpConnCallback()
{
    ++g_alive;
}

HttpConnectionCallback2::~HttpConnectionCallback2()
{
    --g_alive;
}

int HttpConnectionCallback2::Alive()
{
    return g_alive;
}

bool HttpConnectionCallback2::IsJsonObject(const std::string& body)
{
    QJsonDocument document;
    return ParseJsonText(body.c_str(), document) && document.isObject();
}

}  // namespace velqo
