/*
 * Fetches the update description and turns it into one signal for the presenter. The server record
 * supplies the file name and the configurator the address; the description is then stored in the
 * program folder and read back from there. Its version is compared with the one in the installed
 * client's module file, which decides whether the release notes or the up-to-date text is sent.
 */
#include "update/download_config_file_thread.h"

#include "libbedrock/program_names.h"
#include "libbedrock/safe_name.h"
#include "libbedrock/version_update.h"
#include "update/update_description.h"
#include "update/update_presenter.h"
#include "update/update_server_config.h"
#include "update/updater_settings.h"

#include <memory>

namespace velqo {

namespace {

// The member pointer picks the description field, so one helper serves version, notes and force
// flag.
QString Read(const SmartUpdateManager& manager, const std::wstring& path,
             bool (SmartUpdateManager::*read)(const std::wstring&, std::wstring&) const)
{
    std::wstring value;
    (manager.*read)(path, value);
    return QString::fromStdWString(value);
}

}  // namespace

void DownloadConfigFileThread::run()
{
    const QString folder = UpdaterProgramDir();
    UpdateServerConfig record;
    if (!UpdateServerConfigFiles::ReadConfig(record))
        record.file = "update.ini";
    auto manager = std::make_unique<SmartUpdateManager>();
    auto configurator = std::make_unique<UpdateServerConfigFiles>();

    std::wstring local;
    manager->GetVersionFromModuleFile(
        (folder + QLatin1Char('/') + QLatin1String(program_names::kClient)).toStdWString(), local);

    // The description is stored under its name in the program folder: a
    // bare name only.
    const QString name = QString::fromUtf8(record.file.c_str());
    const QString url = QString::fromStdWString(configurator->GetUrl());
    const std::wstring path = (folder + QLatin1Char('/') + name).toStdWString();
    manager->SetUpdateConfigFileUrl(url.toStdWString());
    CancelOnInterruption cancel;
    // The download lands in a temporary file renamed over the old copy only
    // when complete.
    const bool fetched =
        IsSafeName(name) && IsFetchableUrl(url) && manager->DownloadUpdateConfigFile(path, &cancel);
    // Checked before the result: a cancelled download also counts as not fetched and would
    // otherwise be reported as a network failure.
    if (CurrentThreadInterrupted())
        return;
    if (!fetched) {
        emit NetworkConnectionFailed();
        return;
    }

    const QString published = Read(*manager, path, &SmartUpdateManager::GetVersionFromConfigFile);
    VersionUpdateInfo info;
    if (manager->IsNewVersion(published.toStdWString(), local)) {
        info.state = 0;
        info.version = published;
        info.detail = UpdatePresenter::FormatReleaseNotes(
            Read(*manager, path, &SmartUpdateManager::GetVersionDetailFromConfigFile));
        // toInt gives 0 for text that is not a number, the same value the up-to-date branch sets.
        info.isforce = Read(*manager, path, &SmartUpdateManager::GetVersionIsForceFromConfigFile).toInt();
    } else {
        info.state = 1;
        info.version = QString::fromStdWString(local);
        info.detail = QStringLiteral("已经是最新版本，无需升级。");
        info.isforce = 0;
    }
    emit VersionInfo(info);
}

}  // namespace velqo
