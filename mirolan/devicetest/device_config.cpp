#include "mirolan/devicetest/device_config.h"

#include "libbedrock/config_file.h"
#include "libbedrock/directory_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libconfig.h++>

#include <mutex>

namespace velqo {

namespace {

// Every access of the file in this process, so a read never meets a
// half-done read-modify-write and two writers never lose each other's key.
std::mutex& FileLock()
{
    static std::mutex lock;
    return lock;
}

const char* const kTextKeys[] = {"input_name", "capture_name", "playout_name", "device_test"};

// The member name of group, added as a group when missing; null when a
// member of that name is something else.
libconfig::Setting* ChildGroup(libconfig::Setting& group, const char* name)
{
    if (!group.exists(name))
        return &group.add(name, libconfig::Setting::TypeGroup);
    libconfig::Setting& child = group[name];
    return child.isGroup() ? &child : nullptr;
}

// The member name of group with the given type: added when missing, and put
// in place of a member of another type (which moves it to the group's end).
libconfig::Setting& TypedMember(libconfig::Setting& group, const char* name, libconfig::Setting::Type type)
{
    if (group.exists(name) && group[name].getType() != type)
        group.remove(name);
    if (!group.exists(name))
        return group.add(name, type);
    return group[name];
}

}  // namespace

DeviceConfig::DeviceConfig() : DeviceConfig(DefaultPath()) {}

DeviceConfig::DeviceConfig(const QString& path) : path_(QFile::encodeName(path).toStdString())
{
    CreateFileIfMissing();
}

DeviceConfig::~DeviceConfig() = default;

QString DeviceConfig::DefaultPath()
{
    return UserDataFile(QLatin1String(kFileName));
}

void DeviceConfig::CreateFileIfMissing()
{
    const QString path = QFile::decodeName(path_.c_str());
    const QFileInfo info(path);
    if (info.isFile())
        return;
    QDir().mkpath(info.absolutePath());
    std::lock_guard<std::mutex> hold(FileLock());
    // Never truncates: a file that appeared meanwhile stays as it is.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
}

std::string DeviceConfig::GetInputName()
{
    return Load() ? input_name_ : std::string();
}

std::string DeviceConfig::GetCaptureName()
{
    return Load() ? capture_name_ : std::string();
}

std::string DeviceConfig::GetPlayoutName()
{
    return Load() ? playout_name_ : std::string();
}

std::string DeviceConfig::GetDeviceTest()
{
    return Load() ? device_test_ : std::string();
}

bool DeviceConfig::ReadFile(libconfig::Config& config)
{
    return ReadConfigFile(config, path_);
}

bool DeviceConfig::WriteFile(libconfig::Config& config)
{
    return WriteConfigFile(config, path_);
}

libconfig::Setting* DeviceConfig::EnsureDeviceGroup(libconfig::Config& config)
{
    libconfig::Setting* application = ChildGroup(config.getRoot(), "application");
    return application ? ChildGroup(*application, "device") : nullptr;
}

bool DeviceConfig::Load()
{
    std::lock_guard<std::mutex> hold(FileLock());
    try {
        libconfig::Config config;
        if (!ReadFile(config))
            return false;
        const bool had_group = config.exists("application.device");
        libconfig::Setting* device = EnsureDeviceGroup(config);
        if (!device)
            return false;
        bool added = !had_group;
        std::string* caches[] = {&input_name_, &capture_name_, &playout_name_, &device_test_};
        for (size_t i = 0; i < std::size(kTextKeys); ++i) {
            if (!device->exists(kTextKeys[i])) {
                device->add(kTextKeys[i], libconfig::Setting::TypeString) = "";
                added = true;
            }
            const libconfig::Setting& value = (*device)[kTextKeys[i]];
            *caches[i] = value.getType() == libconfig::Setting::TypeString ? value.c_str() : std::string();
        }
        // The values were read: a file that cannot take the added keys still
        // gives them.
        if (added)
            WriteFile(config);
        return true;
    } catch (const libconfig::ConfigException&) {
        return false;
    }
}

bool DeviceConfig::IsFirst()
{
    std::lock_guard<std::mutex> hold(FileLock());
    try {
        libconfig::Config config;
        if (!ReadFile(config))
            return first_;
        const bool had_group = config.exists("application.device");
        libconfig::Setting* device = EnsureDeviceGroup(config);
        if (!device)
            return first_;
        bool added = !had_group;
        if (!device->exists("first")) {
            device->add("first", libconfig::Setting::TypeBoolean) = true;
            added = true;
        }
        const libconfig::Setting& flag = (*device)["first"];
        // A flag of another type is not trusted to say the test is due.
        first_ = flag.getType() == libconfig::Setting::TypeBoolean && bool(flag);
        if (added)
            WriteFile(config);
        return first_;
    } catch (const libconfig::ConfigException&) {
        return first_;
    }
}

bool DeviceConfig::SetFirst(bool first)
{
    std::lock_guard<std::mutex> hold(FileLock());
    try {
        libconfig::Config config;
        if (!ReadFile(config))
            return false;
        libconfig::Setting* device = EnsureDeviceGroup(config);
        if (!device)
            return false;
        TypedMember(*device, "first", libconfig::Setting::TypeBoolean) = first;
        return WriteFile(config);
    } catch (const libconfig::ConfigException&) {
        return false;
    }
}

bool DeviceConfig::SetValue(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> hold(FileLock());
    try {
        libconfig::Config config;
        if (!ReadFile(config))
            return false;
        libconfig::Setting* device = EnsureDeviceGroup(config);
        if (!device)
            return false;
        TypedMember(*device, key.c_str(), libconfig::Setting::TypeString) = value;
        return WriteFile(config);
    } catch (const libconfig::ConfigException&) {
        return false;
    }
}

void DeviceConfig::SetInputName(const std::string& value)
{
    SetValue("input_name", value);
}

void DeviceConfig::SetCaptureName(const std::string& value)
{
    SetValue("capture_name", value);
}

void DeviceConfig::SetPlayoutName(const std::string& value)
{
    SetValue("playout_name", value);
}

void DeviceConfig::SetDeviceTest(const std::string& value)
{
    SetValue("device_test", value);
}

}  // namespace velqo
