#include "platform/rtcsdk/rtc_broker_address.h"

#include "libbedrock/application_config.h"
#include "libbedrock/config_file.h"
#include "platform/rtcsdk/media_socket.h"
#include "platform/sigsdk/signal_options.h"

#include <QStringList>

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
constexpr char kIceEnvironmentName[] = "MIROLAN_RTC_ICE";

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

bool ParseRtcIceServers(const std::string& text, RtcIceServers* servers)
{
    RtcIceServers parsed;
    for (const QString& word : QString::fromStdString(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("relay"))
            parsed.relay_only = true;
        else if (word.startsWith(QLatin1String("stun://")) && word.size() > 7 && parsed.stun.empty())
            parsed.stun = word.toStdString();
        else if (word.startsWith(QLatin1String("turn://")) && word.size() > 7)
            parsed.turn.push_back(word.toStdString());
        else
            return false;
    }
    if ((parsed.relay_only && parsed.turn.empty()) || (parsed.stun.empty() && parsed.turn.empty()))
        return false;  // nothing could be relayed, or nothing named
    parsed.links = true;
    *servers = parsed;
    return true;
}

RtcIceServers FindRtcIceServers(const std::string& config_path)
{
    RtcIceServers servers;
    if (const char* value = std::getenv(kIceEnvironmentName); value && ParseRtcIceServers(value, &servers))
        return servers;
    libconfig::Config config;
    if (!ReadConfigFile(config, ConfigPath(config_path)) || !config.exists(kGroup))
        return servers;
    const libconfig::Setting& group = config.lookup(kGroup);
    std::string text;
    if (group.lookupValue("stun", text))
        text += " ";
    if (group.exists("turn")) {
        const libconfig::Setting& turn = group["turn"];
        if (turn.getType() == libconfig::Setting::TypeString)
            text += static_cast<const char*>(turn) + std::string(" ");
        if (turn.isList() || turn.isArray())
            for (int i = 0; i < turn.getLength(); ++i)
                if (turn[i].getType() == libconfig::Setting::TypeString)
                    text += static_cast<const char*>(turn[i]) + std::string(" ");
    }
    bool relay_only = false;
    if (group.lookupValue("relay_only", relay_only) && relay_only)
        text += "relay";
    bool links = false;
    group.lookupValue("links", links);
    if (!ParseRtcIceServers(text, &servers))
        servers = RtcIceServers();
    servers.links = servers.links || links;
    return servers;
}

}  // namespace velqo
