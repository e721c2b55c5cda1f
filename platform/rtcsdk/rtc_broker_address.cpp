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
constexpr char kCaEnvironmentName[] = "MIROLAN_RTC_BROKER_CA";
constexpr char kTlsPortSetting[] = "broker_tls_port";
constexpr char kCaSetting[] = "broker_ca";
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

// Both the port and the CA file, or plain TCP.
void ReadTls(const std::string& path, RtcBrokerAddress* address)
{
    libconfig::Config config;
    int port = 0;
    std::string ca_file;
    if (!ReadConfigFile(config, path) || !config.exists(kGroup))
        return;
    const libconfig::Setting& group = config.lookup(kGroup);
    if (!group.lookupValue(kTlsPortSetting, port) || !group.lookupValue(kCaSetting, ca_file) || port < 1 ||
        port > 65535 || ca_file.empty())
        return;
    if (ca_file.front() != '/') {
        const size_t slash = path.rfind('/');
        ca_file = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + ca_file;
    }
    address->port = port;
    address->tls_ca_file = ca_file;
}

}  // namespace

bool ParseRtcBrokerAddress(const std::string& text, RtcBrokerAddress* address)
{
    return sigsdk::ParseBrokerAddress(text, &address->host, &address->port);
}

RtcBrokerAddress FindRtcBrokerAddress(const std::string& config_path)
{
    RtcBrokerAddress address;
    if (const char* value = std::getenv(kEnvironmentName); value && ParseRtcBrokerAddress(value, &address)) {
        if (const char* ca_file = std::getenv(kCaEnvironmentName))
            address.tls_ca_file = ca_file;
        return address;
    }
    const std::string path = ConfigPath(config_path);
    ParseRtcBrokerAddress(ConfiguredText(path, kSetting), &address);
    ReadTls(path, &address);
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
