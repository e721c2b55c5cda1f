#include "platform/rtcsdk/rtc_broker_address.h"

#include "libbedrock/application_config.h"
#include "libbedrock/config_file.h"
#include "platform/sigsdk/signal_options.h"

#include <cstdlib>

namespace velqo {

namespace {

constexpr char kEnvironmentName[] = "MIROLAN_RTC_BROKER";
constexpr char kGroup[] = "application.rtc";
constexpr char kSetting[] = "broker";

bool ReadConfiguredAddress(const std::string& path, RtcBrokerAddress* address)
{
    libconfig::Config config;
    if (!ReadConfigFile(config, path) || !config.exists(kGroup))
        return false;
    std::string text;
    return config.lookup(kGroup).lookupValue(kSetting, text) && ParseRtcBrokerAddress(text, address);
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
    ReadConfiguredAddress(config_path.empty() ? ApplicationConfigFile::DefaultPath() : config_path, &address);
    return address;
}

}  // namespace velqo
