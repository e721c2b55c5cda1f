#pragma once

#include "libcomms/http_request_url.h"
#include "libcomms/url_config_sources.h"

#include <string>
#include <unordered_map>

namespace velqo {

// The process-wide endpoint table: either all 41 keys or none, read once.
class UrlConfigurator {
public:
#define VELQO_URL_ENUMERATOR(key) key,
    enum Url { VELQO_URL_KEYS(VELQO_URL_ENUMERATOR) };
#undef VELQO_URL_ENUMERATOR

    // Reads the program folder's configuration file.
    UrlConfigurator();
    // Reads the given source instead (one table per configuration fixture).
    explicit UrlConfigurator(HttpRequestUrlConfigurator& source);
    ~UrlConfigurator();

    // The one table of the process, built on the first call from any thread.
    static UrlConfigurator* GetInstance();

    // The value of url, or empty text; neither adds an entry.
    std::string GetUrl(const Url& url) const;
    std::string operator[](const Url& url) const;

    void UrlMapperFromHttpRequestUrl(HttpRequestUrl& record);

private:
    void Build(HttpRequestUrlConfigurator& source);

    std::unordered_map<int, std::string> urls_;
};

}  // namespace velqo
