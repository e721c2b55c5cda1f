/*
 * Works out the address of the update description. The base class returns a fixed address; the
 * derived one reads "update.cfg", unscrambles the server part if the record says so and appends
 * the file name, which is never scrambled.
 */
#include "update/update_server_config.h"

#include "libbedrock/config_file.h"
#include "libbedrock/url_scrambler.h"
#include "update/updater_settings.h"

#include <QFile>
#include <QString>

namespace velqo {

std::wstring UpdateServerConfigurator::GetUrl()
{
    return L"https://www.mirolan.com/download/win7_student";
}

bool UpdateServerConfigFiles::ReadConfig(UpdateServerConfig& record)
{
    const QString path = UpdaterProgramDir() + QStringLiteral("/update.cfg");
    return ReadConfigFile(QFile::encodeName(path).toStdString(), record);
}

bool UpdateServerConfigFiles::ReadConfigFile(const std::string& path, UpdateServerConfig& record)
{
    libconfig::Config config;
    // The qualifier is needed: inside the class the plain name finds the member function and hides
    // the one in the namespace.
    if (!velqo::ReadConfigFile(config, path))
        return false;
    try {
        if (!config.getRoot().exists("application"))
            return true;
        const libconfig::Setting& application = config.lookup("application");
        if (!application.isGroup() || !application.exists("update"))
            return true;
        const libconfig::Setting& group = application["update"];
        // Filled aside and copied only when all three keys were read, so an exception halfway
        // leaves the caller's record untouched.
        UpdateServerConfig read;
        // A value of the wrong type throws as a missing one does.
        read.server = static_cast<const char*>(group["server"]);
        read.file = static_cast<const char*>(group["file"]);
        read.isencrypt = group["isencrypt"];
        record = read;
        return true;
    } catch (const libconfig::ConfigException&) {
        return false;
    }
}

std::wstring UpdateServerConfigFiles::GetUrl()
{
    UpdateServerConfig record;
    ReadConfig(record);
    QString server = QString::fromUtf8(record.server.c_str());
    if (record.isencrypt != 0) {
        QString plain;
        UrlDecryption(server, plain);
        server = plain;
    }
    // The slash is added whatever the server ends with: "s" and "f" give "s/f".
    return (server + QLatin1Char('/') + QString::fromUtf8(record.file.c_str())).toStdWString();
}

}  // namespace velqo
