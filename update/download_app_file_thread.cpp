#include "update/download_app_file_thread.h"

#include "libbedrock/directory_tree.h"
#include "libbedrock/safe_name.h"
#include "libbedrock/update_manifest.h"
#include "libbedrock/url_scrambler.h"
#include "libbedrock/version_update.h"
#include "update/update_description.h"
#include "update/update_presenter.h"
#include "update/update_verifier.h"
#include "update/updater_settings.h"

#include <QFileInfo>

namespace velqo {

namespace {

bool DescriptionExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// The installed files of folder: its walk without the "downloads" folder,
// whose files are not installed (and whose folder names would otherwise
// stand for the installed folders of the same name).
DirectoryTree InstalledTree(const QString& folder)
{
    DirectoryTreeQtImpl walked;
    GetDirectoryTreeFromLocal(folder.toStdWString(), std::wstring(), &walked);
    DirectoryTree installed(walked.GetDirectoryName());
    for (const FileProperties& file : walked.GetFilePropertielist())
        installed.AddFile(file);
    for (walked.directory_first(); !walked.directory_is_done(); walked.directory_next()) {
        const DirectoryTree& child = walked.directory_current_item();
        if (QFileInfo(QString::fromStdWString(child.GetDirectoryName())).fileName() !=
            QLatin1String("downloads"))
            installed.AddDirectoryTree(child);
    }
    return installed;
}

}  // namespace

DownloadAppFileThread::DownloadAppFileThread() : staging_(UpdaterProgramDir()) {}

DownloadAppFileThread::~DownloadAppFileThread()
{
    // Never delete a running worker; the presenter stops and joins it first.
    wait();
    RemoveStaging();
}

QString DownloadAppFileThread::StagedTree() const
{
    return staging_.TreeFolder();
}

void DownloadAppFileThread::RemoveStaging()
{
    staging_.Remove();
}

void DownloadAppFileThread::run()
{
    const bool result = Fetch();
    if (!result || CurrentThreadInterrupted())
        RemoveStaging();
    if (!CurrentThreadInterrupted())
        emit DownloadFinish(result);
}

bool DownloadAppFileThread::DownloadManifest(DirectoryTree& manifest)
{
    const QString description = UpdaterProgramDir() + QStringLiteral("/update.ini");
    if (!DescriptionExists(description))
        return false;
    const UpdateDescription read = ReadUpdateDescription(description);
    const QString url = ManifestUrl(read);
    if (!IsSafeName(read.file) || !IsFetchableUrl(url) || !staging_.Create())
        return false;
    SmartUpdateManager manager;
    manager.SetUpdateConfigFileUrl(url.toStdWString());
    CancelOnInterruption cancel;
    const std::wstring path = staging_.ManifestPath(read.file).toStdWString();
    // An unreadable manifest is a failure, never an update of nothing.
    return manager.DownloadUpdateConfigFile(path, &cancel) && GetDirectoryTreeFromConfigFile(path, &manifest);
}

bool DownloadAppFileThread::ReadChangedFiles(std::vector<ChangedFile>& changed)
{
    // The installed files are read before the staging folder exists.
    DirectoryTree installed = InstalledTree(UpdaterProgramDir());
    DirectoryTreeQtImpl manifest;
    if (!DownloadManifest(manifest) || CurrentThreadInterrupted())
        return false;
    changed = ListChangedFiles(&manifest, &installed);
    return true;
}

bool DownloadAppFileThread::Fetch()
{
    std::vector<ChangedFile> changed;
    if (!ReadChangedFiles(changed))
        return false;
    // A file that cannot be fetched fails the whole update before anything
    // is downloaded.
    for (const ChangedFile& entry : changed) {
        if (entry.file.url.empty())
            return false;
    }

    SmartUpdateManager manager;
    CancelOnInterruption cancel;
    const ulong total = static_cast<ulong>(changed.size());
    for (size_t i = 0; i < changed.size(); ++i) {
        QString url;
        UrlDecryption(QString::fromStdWString(changed[i].file.url), url);
        if (!IsFetchableUrl(url))
            return false;
        manager.SetUpdateDataFileUrl(url.toStdWString());
        if (!manager.DownloadUpdateDataFile(staging_.ArchivePath(static_cast<int>(i)).toStdWString(),
                                            &cancel) ||
            CurrentThreadInterrupted())
            return false;
        emit DownloadProgress(static_cast<ulong>(i + 1), total);
    }
    for (size_t i = 0; i < changed.size(); ++i) {
        if (!staging_.Unpack(static_cast<int>(i)))
            return false;
    }
    if (!UpdateVerifier(changed).Verify(staging_.TreeFolder()) || CurrentThreadInterrupted())
        return false;
    // Everything arrived and is verified: only now is the client ended.
    UpdatePresenter::StopClient();
    return !CurrentThreadInterrupted();
}

}  // namespace velqo
