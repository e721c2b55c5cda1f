/*
 * Loads the endpoint values from a libconfig file, plain or scrambled. GetConfigurator hands the
 * path to ReadFile, which collects the text settings in a staging record, checks the encryption
 * settings and then copies or unscrambles the record into the caller's. Exceptions end in
 * GetConfigurator as a plain false. The SQLite source always declines.
 */
#include "libcomms/url_config_sources.h"

#include "libbedrock/config_file.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/url_scrambler.h"

#include <QString>

#include <libconfig.h++>

namespace velqo {

namespace {

// libcomms' own folder locator, made on first use and kept for the process.
DirectoryManagerImpl& FolderLocator()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static DirectoryManagerImpl* locator = new DirectoryManagerImpl;
    return *locator;
}

std::string DefaultConfigPath()
{
    return FolderLocator().GetApplicationDirPath().toLocal8Bit().toStdString() + "/mirolan.cfg";
}

// libconfig keeps 32-bit and 64-bit integers as separate types, so 1 and 1L both pass here.
bool IsInteger(const libconfig::Setting& setting)
{
    return setting.getType() == libconfig::Setting::TypeInt ||
           setting.getType() == libconfig::Setting::TypeInt64;
}

// Reads an integer setting of a group; false when missing or of another type.
bool ReadInteger(const libconfig::Setting& group, const char* name, long long& value)
{
    if (!group.exists(name) || !IsInteger(group[name]))
        return false;
    const libconfig::Setting& setting = group[name];
    value = setting.getType() == libconfig::Setting::TypeInt
                ? static_cast<long long>(static_cast<int>(setting))
                : static_cast<long long>(setting);
    return true;
}

// The 41 text settings; false at the first missing or non-text one.
bool ReadApiGroup(const libconfig::Setting& api, HttpRequestUrl& staging)
{
    // An early return leaves staging partly filled; ReadFile then fails without using it.
    for (std::size_t k = 0; k < kUrlKeyCount; ++k) {
        const char* key = UrlKeyName(k);
        if (!api.exists(key) || api[key].getType() != libconfig::Setting::TypeString)
            return false;
        UrlField(staging, k) = static_cast<const char*>(api[key]);
    }
    return true;
}

void Unscramble(HttpRequestUrl& staging, HttpRequestUrl& out)
{
    for (std::size_t k = 0; k < kUrlKeyCount; ++k) {
        QString plain;
        UrlDecryption(QString::fromUtf8(UrlField(staging, k).c_str()), plain);
        UrlField(out, k) = plain.toUtf8().toStdString();
    }
}

bool ReadFile(const std::string& path, HttpRequestUrl& out)
{
    libconfig::Config config;
    if (!ReadConfigFile(config, path))
        return false;
    // out is written only after the settings below have been checked, so a rejected file does not
    // half-replace the caller's values.
    HttpRequestUrl staging;
    if (config.exists("application.api") && !ReadApiGroup(config.lookup("application.api"), staging))
        return false;
    if (!config.exists("application.encrypt"))
        return false;
    const libconfig::Setting& encrypt = config.lookup("application.encrypt");
    long long is_encrypted = 0;
    if (!ReadInteger(encrypt, "isencrypt", is_encrypted))
        return false;
    // With isencrypt 0 the type is not needed and may be absent; any other value, such as 1 or 2,
    // makes it required.
    if (is_encrypted == 0) {
        out = staging;
        return true;
    }
    long long type = 0;
    if (!ReadInteger(encrypt, "type", type))
        return false;
    // Only scrambler 0 exists; another type leaves out as it was.
    if (type == 0)
        Unscramble(staging, out);
    return true;
}

}  // namespace

UrlConfigFromLibConfig::UrlConfigFromLibConfig() : path_(DefaultConfigPath()) {}

UrlConfigFromLibConfig::UrlConfigFromLibConfig(std::string path) : path_(std::move(path)) {}

bool UrlConfigFromLibConfig::GetConfigurator(HttpRequestUrl& out)
{
    // libconfig reports a missing path or a wrong type by throwing; callers get false instead.
    try {
        return ReadFile(path_, out);
    } catch (...) {
        return false;
    }
}

bool UrlConfigFromSqlite3::GetConfigurator(HttpRequestUrl&)
{
    return false;
}

}  // namespace velqo
