#include "libbedrock/directory_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace velqo {

namespace {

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

}  // namespace velqo
