#include "platform/rtcsdk/relay_credentials.h"

#include <QUrl>

#include <cctype>

namespace velqo::rtcsdk {

namespace {

std::string Escaped(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

}  // namespace

int64_t RelayCredentials::Expiry() const
{
    const size_t colon = username.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 18)
        return 0;
    int64_t expiry = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(username[i])))
            return 0;
        expiry = expiry * 10 + (username[i] - '0');
    }
    return expiry;
}

bool RelayCredentials::ExpiredAt(int64_t now_s) const
{
    const int64_t expiry = Expiry();
    return expiry > 0 && expiry <= now_s;
}

std::vector<std::string> RelayCredentials::Apply(const std::vector<std::string>& relays) const
{
    if (Empty())
        return relays;
    const std::string userinfo = Escaped(username) + ":" + Escaped(password) + "@";
    constexpr size_t kScheme = 7;  // "turn://"
    std::vector<std::string> result;
    for (const std::string& relay : relays) {
        const size_t at = relay.rfind('@');
        result.push_back("turn://" + userinfo + relay.substr(at == std::string::npos ? kScheme : at + 1));
    }
    return result;
}

}  // namespace velqo::rtcsdk
