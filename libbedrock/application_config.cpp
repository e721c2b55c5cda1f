/*
 * Reads and writes two integer settings in a libconfig file kept beside the program. The free
 * functions build a short-lived ApplicationConfigFile on the default path, and its methods parse
 * the file again on each call, so nothing is cached. Both getters go through ReadInteger, while
 * SetRunning changes the parsed tree in memory and then writes the whole tree back.
 */
#include "libbedrock/application_config.h"

#include "libbedrock/config_file.h"
#include "libbedrock/directory_manager.h"

#include <QFile>

namespace velqo {

namespace {

constexpr char kConfigFileName[] = "/mirolan.cfg";
constexpr char kUserGroup[] = "application.user";
constexpr char kRoleSetting[] = "role";
constexpr char kRunGroup[] = "application.run";
constexpr char kRunSetting[] = "isrun";

// Reads the integer setting of a group; false on any failure.
bool ReadInteger(const std::string& path, const char* group, const char* name, int32_t& value)
{
    libconfig::Config config;
    if (!ReadConfigFile(config, path) || !config.exists(group))
        return false;
    try {
        // An absent name and a non-integer value both throw a type derived from SettingException,
        // so value keeps what the caller put in it.
        value = config.lookup(group)[name];
        return true;
    } catch (const libconfig::SettingException&) {
        return false;
    }
}

}  // namespace

ApplicationConfigFile::ApplicationConfigFile(std::string path) : path_(std::move(path)) {}

std::string ApplicationConfigFile::DefaultPath()
{
    // One locator for the process, never destroyed: callers may run at exit.
    static DirectoryManagerImpl* const locator = new DirectoryManagerImpl;
    return QFile::encodeName(locator->GetApplicationDirPath()).toStdString() + kConfigFileName;
}

int32_t ApplicationConfigFile::Role() const
{
    int32_t role = -1;
    return ReadInteger(path_, kUserGroup, kRoleSetting, role) ? role : -1;
}

bool ApplicationConfigFile::IsRunning() const
{
    int32_t running = 0;
    return ReadInteger(path_, kRunGroup, kRunSetting, running) && running > 0;
}

bool ApplicationConfigFile::SetRunning(int32_t value) const
{
    libconfig::Config config;
    if (!ReadConfigFile(config, path_))
        return false;
    bool stored_positive = false;
    if (config.exists(kRunGroup)) {
        try {
            // This changes an existing integer only: a missing or differently typed setting
            // throws, and the file is then not written.
            config.lookup(kRunGroup)[kRunSetting] = value;
        } catch (const libconfig::SettingException&) {
            return false;
        }
        // The write happens for 0 as well, but SetRunning(1) returns true and SetRunning(0)
        // returns false.
        stored_positive = value > 0;
    }
    // Written back also without the group, in the writer's layout.
    return WriteConfigFile(config, path_) && stored_positive;
}

int32_t GetApplicationRole()
{
    return ApplicationConfigFile(ApplicationConfigFile::DefaultPath()).Role();
}

bool IsApplicationRunning()
{
    return ApplicationConfigFile(ApplicationConfigFile::DefaultPath()).IsRunning();
}

bool SetApplicationRunning(int32_t value)
{
    return ApplicationConfigFile(ApplicationConfigFile::DefaultPath()).SetRunning(value);
}

}  // namespace velqo
