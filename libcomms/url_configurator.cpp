/*
 * Fills a table of endpoint addresses from a configuration source at construction and answers
 * lookups by key, with GetInstance sharing one table that does not follow later changes to the
 * file.
 */
#include "libcomms/url_configurator.h"

namespace velqo {

UrlConfigurator::UrlConfigurator()
{
    UrlConfigFromLibConfig source;
    Build(source);
}

UrlConfigurator::UrlConfigurator(HttpRequestUrlConfigurator& source)
{
    Build(source);
}

UrlConfigurator::~UrlConfigurator() = default;

void UrlConfigurator::Build(HttpRequestUrlConfigurator& source)
{
    HttpRequestUrl record;
    // On failure the table stays empty and GetUrl answers every key with empty text.
    if (source.GetConfigurator(record))
        UrlMapperFromHttpRequestUrl(record);
}

UrlConfigurator* UrlConfigurator::GetInstance()
{
    // The language makes concurrent first calls wait for one construction.
    static UrlConfigurator type_instance;
    return &type_instance;
}

std::string UrlConfigurator::GetUrl(const Url& url) const
{
    const auto found = urls_.find(static_cast<int>(url));
    return found == urls_.end() ? std::string() : found->second;
}

std::string UrlConfigurator::operator[](const Url& url) const
{
    return GetUrl(url);
}

void UrlConfigurator::UrlMapperFromHttpRequestUrl(HttpRequestUrl& record)
{
    // The Url enumerators count from 0 without gaps, so index k is the key, provided UrlField
    // numbers its fields in the same order.
    for (std::size_t k = 0; k < kUrlKeyCount; ++k)
        urls_[static_cast<int>(k)] = UrlField(record, k);
}

}  // namespace velqo
