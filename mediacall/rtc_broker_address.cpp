/*
 * Finds the broker's host and port. The environment variable is tried first, then the
 * configuration file, and if neither gives a valid address the defaults of RtcBrokerAddress stand.
 * This works because ParseRtcBrokerAddress writes to its output only once the whole text has
 * passed.
 */
#include "mediacall/rtc_broker_address.h"

#include "libbedrock/application_config.h"
#include "libbedrock/config_file.h"

#include <cstdlib>

namespace velqo {

namespace {

constexpr char kEnvironmentName[] = "MIROLAN_RTC_BROKER";
constexpr char kGroup[] = "application.rtc";
constexpr char kSetting[] = "broker";

bool ReadConfiguredAddress(const std::string& path, RtcBrokerAddress* address)
{
    libconfig::Config config;
    // lookup() throws on a missing path, so the group is checked first.
    if (!ReadConfigFile(config, path) || !config.exists(kGroup))
        return false;
    std::string text;
    return config.lookup(kGroup).lookupValue(kSetting, text) && ParseRtcBrokerAddress(text, address);
}

}  // namespace

bool ParseRtcBrokerAddress(const std::string& text, RtcBrokerAddress* address)
{
    // The last colon is taken because an IPv6 host has colons of its own.
    const size_t colon = text.rfind(':');
    // Host and port must both be non-empty, and the port at most five digits: "host:65535" has its
    // colon at 4 and size 10, so 4 + 6 < 10 is false and it passes. Five digits give at most
    // 99999, so port cannot overflow.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || colon + 6 < text.size())
        return false;
    int port = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        port = port * 10 + (text[i] - '0');
    }
    if (port < 1 || port > 65535)
        return false;
    std::string host = text.substr(0, colon);
    // The size test leaves a bare "[]" as it is instead of making an empty host.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);  // [::1]:1883
    address->host = host;
    address->port = port;
    return true;
}

RtcBrokerAddress FindRtcBrokerAddress(const std::string& config_path)
{
    RtcBrokerAddress address;
    // A malformed value is ignored like an unset one, and the file is read next.
    if (const char* value = std::getenv(kEnvironmentName); value && ParseRtcBrokerAddress(value, &address))
        return address;
    ReadConfiguredAddress(config_path.empty() ? ApplicationConfigFile::DefaultPath() : config_path, &address);
    return address;
}

}  // namespace velqo
