/*
 * Builds the whole configuration tree in memory from a target and only then hands it to the file
 * writer. Endpoint values come from the shared table helpers, so the written addresses follow the
 * target's host and port. Trouble in either half, a setting that libconfig refuses or a file that
 * cannot be written, comes back as false with a reason.
 */
#include "tools/devserver/client_config_writer.h"

#include "libbedrock/config_file.h"
#include "libcomms/http_request_url.h"

#include <libconfig.h++>

namespace velqo {

namespace {

// The returned reference points into the tree that the Config owns, so it must not outlive that
// object. libconfig throws if parent already has a setting of this name, so each name may be added
// once per group.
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

void Fill(libconfig::Config& config, const ClientConfigTarget& target)
{
    libconfig::Setting& application = AddGroup(config.getRoot(), "application");
    libconfig::Setting& api = AddGroup(application, "api");
    // The index doubles as the enum value, so the loop relies on the Url values running from 0 to
    // kUrlKeyCount - 1.
    for (std::size_t k = 0; k < kUrlKeyCount; ++k)
        AddText(api, UrlKeyName(k),
                EndpointValue(static_cast<UrlConfigurator::Url>(k), target.host, target.port,
                              target.heartbeat_host));
    const std::string base = BaseUrl(target.host, target.port);
    libconfig::Setting& encrypt = AddGroup(application, "encrypt");
    AddInteger(encrypt, "isencrypt", 0);
    AddInteger(encrypt, "type", 0);
    AddInteger(AddGroup(application, "user"), "role", 0);
    AddInteger(AddGroup(application, "run"), "isrun", 0);
    AddText(AddGroup(application, "login"), "resetpwd", base + kResetPasswordPath);
    AddText(AddGroup(application, "devicetest"), "speedtest", base + kSpeedTestPath);
    libconfig::Setting& rtc = AddGroup(application, "rtc");
    // Over TLS the broker's plain port is never used: only its host counts.
    AddText(rtc, "broker", target.host + ":" + std::to_string(kDevBrokerDefaultPort));
    if (target.broker_tls_port != 0) {
        AddInteger(rtc, "broker_tls_port", target.broker_tls_port);
        AddText(rtc, "broker_ca", target.broker_ca);
    }
}

}  // namespace

bool WriteClientConfig(const std::string& path, const ClientConfigTarget& target, std::string& error)
{
    libconfig::Config config;
    config.setOptions(kConfigOptions);
    try {
        Fill(config, target);
    } catch (const libconfig::ConfigException& failure) {
        error = failure.what();
        return false;
    }
    // Reached only with a complete tree, so a failure inside Fill leaves a file already at path
    // untouched.
    if (!WriteConfigFile(config, path)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace velqo
