#include "libpagehost/allowed_pages.h"

#include "libbedrock/application_config.h"
#include "libbedrock/config_file.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/url_scrambler.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <libconfig.h++>

namespace velqo {

namespace {

bool Scrambled(const libconfig::Config& config)
{
    int flag = 0;
    return config.exists("application.encrypt") &&
           config.lookup("application.encrypt").lookupValue("isencrypt", flag) && flag != 0;
}

QSet<QString> ConfiguredHosts()
{
    QSet<QString> hosts;
    libconfig::Config config;
    if (!ReadConfigFile(config, ApplicationConfigFile::DefaultPath()) || !config.exists("application.api"))
        return hosts;
    const bool scrambled = Scrambled(config);
    const libconfig::Setting& api = config.lookup("application.api");
    for (int i = 0; i < api.getLength(); ++i) {
        if (api[i].getType() != libconfig::Setting::TypeString)
            continue;
        QString value = QString::fromUtf8(api[i].c_str());
        if (scrambled) {
            QString plain;
            UrlDecryption(value, plain);
            value = plain;
        }
        const QString host = QUrl(value).host().toLower();
        if (!host.isEmpty())
            hosts.insert(host);
    }
    return hosts;
}

struct Rules {
    QStringList folders;
    QSet<QString> hosts;
};

Rules& TheRules()
{
    static Rules rules = [] {
        Rules initial;
        initial.folders.append(DirectoryManagerImpl().GetApplicationDirPath() + QStringLiteral("/html"));
        initial.hosts = ConfiguredHosts();
        return initial;
    }();
    return rules;
}

bool InsideFolder(const QString& file, const QString& folder)
{
    const QString real_file = QFileInfo(file).canonicalFilePath();
    const QString real_folder = QFileInfo(folder).canonicalFilePath();
    return !real_file.isEmpty() && !real_folder.isEmpty() &&
           real_file.startsWith(real_folder + QLatin1Char('/'));
}

}  // namespace

bool AllowedPages::Contains(const QUrl& page)
{
    const Rules& rules = TheRules();
    if (page.isLocalFile()) {
        const QString file = page.toLocalFile();
        for (const QString& folder : rules.folders) {
            if (InsideFolder(file, folder))
                return true;
        }
        return false;
    }
    const QString scheme = page.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return rules.hosts.contains(page.host().toLower());
}

void AllowedPages::AllowFolder(const QString& folder)
{
    TheRules().folders.append(QDir::cleanPath(folder));
}

void AllowedPages::AllowHost(const QString& host)
{
    TheRules().hosts.insert(host.toLower());
}

}  // namespace velqo
