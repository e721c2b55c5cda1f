/*
 * Picks the address of the speed-test page from the configuration file, accepting it only as a
 * strictly parsed http or https URL with a host; the overload without arguments supplies the path
 * in the program folder and leaves the rest to the other.
 */
#include "mirolan/devicetest/speed_test_address.h"

#include "libbedrock/config_file.h"
#include "libbedrock/directory_manager.h"

#include <QDebug>
#include <QUrl>

#include <libconfig.h++>

namespace velqo {

namespace {

constexpr char kSpeedTestKey[] = "application.devicetest.speedtest";

}  // namespace

QString SpeedTestPageAddress()
{
    DirectoryManagerImpl folders;
    return SpeedTestPageAddress(folders.GetApplicationDirPath().toStdString() + "/mirolan.cfg");
}

QString SpeedTestPageAddress(const std::string& config_path)
{
    const QString fallback = QString::fromLatin1(kDefaultSpeedTestPage);
    libconfig::Config config;
    std::string text;
    // The order counts: the lookup needs a parsed file, and text is worth testing only after a
    // successful lookup.
    if (!ReadConfigFile(config, config_path) || !config.lookupValue(kSpeedTestKey, text) || text.empty())
        return fallback;
    const QUrl address(QString::fromStdString(text), QUrl::StrictMode);
    // Lower case makes a scheme written as "HTTP" pass the comparison below.
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning() << "speed test: the configured page" << QString::fromStdString(text)
                   << "is no http(s) address; using" << fallback;
        return fallback;
    }
    return address.toString();
}

}  // namespace velqo
