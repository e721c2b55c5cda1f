#pragma once

#include "libcomms/http_request_url.h"

#include <string>

namespace velqo {

// A source of endpoint values; fills the record and tells whether it could.
template <typename Record>
class AbstractConfigurator {
public:
    virtual bool GetConfigurator(Record& out) = 0;

protected:
    ~AbstractConfigurator() = default;
};

class HttpRequestUrlConfigurator : public AbstractConfigurator<HttpRequestUrl> {
protected:
    ~HttpRequestUrlConfigurator() = default;
};

// Reads the groups application.api and application.encrypt of a libconfig
// file: the program folder's "/mirolan.cfg" by default, or the given path.
class UrlConfigFromLibConfig : public HttpRequestUrlConfigurator {
public:
    UrlConfigFromLibConfig();
    explicit UrlConfigFromLibConfig(std::string path);

    // False (out untouched) on a missing or broken file, a missing or
    // non-text key, or a missing or non-integer encryption setting.
    bool GetConfigurator(HttpRequestUrl& out) override;

private:
    std::string path_;
};

// Placeholder source: never has values.
class UrlConfigFromSqlite3 : public HttpRequestUrlConfigurator {
public:
    bool GetConfigurator(HttpRequestUrl& out) override;
};

}  // namespace velqo
