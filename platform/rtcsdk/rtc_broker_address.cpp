#include "platform/rtcsdk/rtc_broker_address.h"

#include "libbedrock/application_config.h"
#include "libbedrock/config_file.h"
#include "platform/rtcsdk/media_socket.h"
#include "platform/sigsdk/signal_options.h"

#include <cstdlib>

namespace velqo {

namespace {

constexpr char kEnvironmentName[] = "MIROLAN_RTC_BROKER";
constexpr char kGroup[] = "application.rtc";
constexpr char kSetting[] = "broker";
constexpr char kMediaEnvironmentName[] = "MIROLAN_RTC_MEDIA";
constexpr char kMediaSetting[] = "media";

std::string ConfiguredText(const std::string& path, const char* setting)
{
    libconfig::Config config;
    std::string text;
    if (ReadConfigFile(config, path) && config.exists(kGroup))
        config.lookup(kGroup).lookupValue(setting, text);
    return text;
}

std::string ConfigPath(const std::string& path)
{
    return path.empty() ? ApplicationConfigFile::DefaultPath() : path;
}

}  // namespace

bool ParseRtcBrokerAddress(const std::string& text, RtcBrokerAddress* address)
{
    return sigsdk::ParseBrokerAddress(text, &address->host, &address->port);
}

RtcBrokerAddress FindRtcBrokerAddress(const std::string& config_path)
{
    RtcBrokerAddress address;
    if (const char* value = std::getenv(kEnvironmentName); value && ParseRtcBrokerAddress(value, &address))
        return address;
    ParseRtcBrokerAddress(ConfiguredText(ConfigPath(config_path), kSetting), &address);
    return address;
}

bool ParseRtcMediaAddress(const std::string& text, RtcMediaAddress* address)
{
    RtcMediaAddress parsed;
    const size_t colon = text.rfind(':');
    const bool bracketed = !text.empty() && text.front() == '[';
    const bool has_port =
        colon != std::string::npos && (bracketed ? text[colon - 1] == ']' : text.find(':') == colon);
    std::string host = has_port ? text.substr(0, colon) : text;
    if (has_port) {
        const std::string port = text.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(port) > 65535)
            return false;
        parsed.port = std::stoi(port);
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (!host.empty() && !rtcsdk::MediaSocket::IsNumericHost(host))
        return false;
    if (host.empty() && !has_port)
        return false;
    parsed.host = host;
    *address = parsed;
    return true;
}

RtcMediaAddress FindRtcMediaAddress(const std::string& config_path)
{
    RtcMediaAddress address;
    if (const char* value = std::getenv(kMediaEnvironmentName);
        value && ParseRtcMediaAddress(value, &address))
        return address;
    ParseRtcMediaAddress(ConfiguredText(ConfigPath(config_path), kMediaSetting), &address);
    return address;
}

}  // namespace velqo
