/*
 * Expands the header's key list twice, into names and into member pointers, so that one index
 * reaches both a key's name and its field.
 */
#include "libcomms/http_request_url.h"

#include <stdexcept>

namespace velqo {

namespace {

#define VELQO_URL_NAME(key) #key,
const char* const kKeyNames[] = {VELQO_URL_KEYS(VELQO_URL_NAME)};
#undef VELQO_URL_NAME

#define VELQO_URL_MEMBER(key) &HttpRequestUrl::key,
std::string HttpRequestUrl::*const kFields[] = {VELQO_URL_KEYS(VELQO_URL_MEMBER)};
#undef VELQO_URL_MEMBER

// Checking one table is enough: both expand the same list and so have equal length.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == kUrlKeyCount, "41 endpoint keys");

}  // namespace

HttpRequestUrl::HttpRequestUrl() = default;
HttpRequestUrl::HttpRequestUrl(const HttpRequestUrl& other) = default;
HttpRequestUrl& HttpRequestUrl::operator=(const HttpRequestUrl& other) = default;
HttpRequestUrl::~HttpRequestUrl() = default;

const char* UrlKeyName(std::size_t index)
{
    return index < kUrlKeyCount ? kKeyNames[index] : "";
}

std::string& UrlField(HttpRequestUrl& record, std::size_t index)
{
    // UrlKeyName answers a bad index with "", but a reference needs a real field, so this throws.
    if (index >= kUrlKeyCount)
        throw std::out_of_range("endpoint key index out of range");
    return record.*kFields[index];
}

}  // namespace velqo
