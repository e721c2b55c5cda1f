/*
 * Builds the paths of the program's and the user's folders and moves files over from an earlier
 * location. The user folders derive from one another: application data leads to user data, which
 * leads to the courseware, record and crash report folders. Each step calls a virtual getter, so
 * overriding one moves the folders built on it. UserDataFile is the part that touches the disk.
 */
#include "libbedrock/directory_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace velqo {

namespace {

// An unset variable and an empty one give the same empty result, so the caller falls through to
// its next choice.
QString EnvironmentPath(const char* name)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString() : QFile::decodeName(value);
}

QString AbsoluteEntry(const QString& folder, const QString& entry)
{
    return QDir::cleanPath(QDir(folder).absoluteFilePath(entry));
}

}  // namespace

QString DirectoryManagerImpl::GetApplicationDirPath()
{
    return QCoreApplication::applicationDirPath();
}

QString DirectoryManagerImpl::GetSkinsDirPath()
{
    return GetApplicationDirPath() + QStringLiteral("/skins");
}

QString DirectoryManagerImpl::GetAppDataDirPath()
{
    QString folder = EnvironmentPath("APPDATA");
    if (folder.isEmpty())
        folder = EnvironmentPath("XDG_CONFIG_HOME");
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    // A relative value is resolved against the current folder: "data" in /home/u gives
    // /home/u/data.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString DirectoryManagerImpl::GetUserDataDirPath()
{
    return AbsoluteEntry(GetAppDataDirPath(), QStringLiteral("mirolan"));
}

QString DirectoryManagerImpl::GetCoursewareDirPath()
{
    return AbsoluteEntry(GetUserDataDirPath(), QStringLiteral("courseware"));
}

QString DirectoryManagerImpl::GetRecordDirPath()
{
    return AbsoluteEntry(GetUserDataDirPath(), QStringLiteral("record"));
}

QString DirectoryManagerImpl::GetCrashReportsDirPath()
{
    return AbsoluteEntry(GetUserDataDirPath(), QStringLiteral("crash_reports"));
}

// Qt builds this location from the organization and application names, so it depends on which
// program asks. Empty when Qt has no such location.
QString EarlierUserDataFile(const QString& name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : folder + name;
}

QString UserDataFile(const QString& name)
{
    const QString folder = DirectoryManagerImpl().GetUserDataDirPath();
    // The folder must exist before the rename or copy below can put a file in it.
    QDir().mkpath(folder);
    const QString file = folder + name;
    const QString earlier = EarlierUserDataFile(name);
    // The order matters: the move is tried only when nothing exists at the new place, the copy
    // only after a failed rename, and the earlier file is removed only after a successful copy. If
    // both fail, the earlier file stays and the new path is still returned.
    if (!earlier.isEmpty() && earlier != file && !QFileInfo::exists(file) && QFileInfo(earlier).isFile() &&
        !QFile::rename(earlier, file) && QFile::copy(earlier, file))
        QFile::remove(earlier);
    return file;
}

}  // namespace velqo
