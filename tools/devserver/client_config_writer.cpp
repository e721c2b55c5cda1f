#include "tools/devserver/client_config_writer.h"

#include "tools/devserver/endpoint_table.h"

#include "libbedrock/config_file.h"
#include "libcomms/http_request_url.h"

#include <libconfig.h++>

namespace velqo {

namespace {

libconfig::Setting& AddGroup(libconfig::Setting& parent, const char* name)
{
    return parent.add(name, libconfig::Setting::TypeGroup);
}

void AddInteger(libconfig::Setting& group, const char* name, int value)
{
    group.add(name, libconfig::Setting::TypeInt) = value;
}

void AddText(libconfig::Setting& group, const char* name, const std::string& value)
{
    group.add(name, libconfig::Setting::TypeString) = value;
}

void Fill(libconfig::Config& config, int port, const std::string& heartbeat_host)
{
    libconfig::Setting& application = AddGroup(config.getRoot(), "application");
    libconfig::Setting& api = AddGroup(application, "api");
    for (std::size_t k = 0; k < kUrlKeyCount; ++k)
        AddText(api, UrlKeyName(k),
                EndpointValue(static_cast<UrlConfigurator::Url>(k), port, heartbeat_host));
    libconfig::Setting& encrypt = AddGroup(application, "encrypt");
    AddInteger(encrypt, "isencrypt", 0);
    AddInteger(encrypt, "type", 0);
    AddInteger(AddGroup(application, "user"), "role", 0);
    AddInteger(AddGroup(application, "run"), "isrun", 0);
    AddText(AddGroup(application, "login"), "resetpwd", BaseUrl(port) + kResetPasswordPath);
    AddText(AddGroup(application, "devicetest"), "speedtest", BaseUrl(port) + kSpeedTestPath);
    AddText(AddGroup(application, "rtc"), "broker", "127.0.0.1:" + std::to_string(kDevBrokerDefaultPort));
}

}  // namespace

bool WriteClientConfig(const std::string& path, int port, const std::string& heartbeat_host,
                       std::string& error)
{
    libconfig::Config config;
    config.setOptions(kConfigOptions);
    try {
        Fill(config, port, heartbeat_host);
    } catch (const libconfig::ConfigException& failure) {
        error = failure.what();
        return false;
    }
    if (!WriteConfigFile(config, path)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace velqo
