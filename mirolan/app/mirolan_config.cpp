/*
 * Reads the user's role from the configuration file and tells whether a number is a role the
 * client knows. Loading doesn't check the range: a file that parses counts as loaded even without
 * a role, so callers preset role to -1 and test the result with IsClientRole.
 */
#include "mirolan/app/mirolan_config.h"

#include "libbedrock/application_config.h"
#include "libbedrock/config_file.h"

#include <libconfig.h++>

namespace velqo {

namespace {

constexpr char kUserGroup[] = "application.user";
constexpr char kRoleSetting[] = "role";
constexpr int kFirstRole = 0;
constexpr int kLastRole = 5;

}  // namespace

std::string GetConfigFilePath()
{
    return ApplicationConfigFile::DefaultPath();
}

Mirolan* Mirolan::GetInstance()
{
    static Mirolan instance;
    return &instance;
}

bool Mirolan::Load(int& role)
{
    return LoadFile(GetConfigFilePath(), role);
}

int Mirolan::GetRole()
{
    int role = -1;
    Load(role);
    return role;
}

bool Mirolan::LoadFile(const std::string& path, int& role)
{
    libconfig::Config config;
    if (!ReadConfigFile(config, path))
        return false;
    if (config.exists(kUserGroup)) {
        int value = 0;
        // A missing or non-integer setting makes lookupValue return false, so the caller's preset
        // stays.
        if (config.lookup(kUserGroup).lookupValue(kRoleSetting, value))
            role = value;
    }
    return true;
}

bool IsClientRole(int role)
{
    return role >= kFirstRole && role <= kLastRole;
}

}  // namespace velqo
