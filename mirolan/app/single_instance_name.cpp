#include "mirolan/app/single_instance_name.h"

#include "libbedrock/directory_manager.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velqo {

namespace {

// A socket address holds this many bytes of path. The server is first made
// as "<folder>/XXXXXX/s" and then renamed into place, so both must fit.
constexpr int kMaxSocketPath = static_cast<int>(sizeof(sockaddr_un::sun_path)) - 1;
constexpr int kTemporaryPathExtra = 9;

bool FitsSocketAddress(const QString& folder, const QString& name)
{
    const int folder_bytes = QFile::encodeName(folder).size();
    const int name_bytes = QFile::encodeName(name).size();
    return folder_bytes + 1 + name_bytes <= kMaxSocketPath &&
           folder_bytes + kTemporaryPathExtra <= kMaxSocketPath;
}

}  // namespace

QString SingleInstanceName(const QString& program_file_name, int role)
{
    return program_file_name + QString::number(role);
}

bool IsPrivateFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString SingleInstanceServerPath(const QString& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString path = SingleInstanceServerPath(name, {runtime});
    if (!path.isEmpty())
        return path;
    const QString own = QDir::tempPath() + QStringLiteral("/mirolan-") + QString::number(::getuid());
    // An existing folder of that name is used only when it passes the check.
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    path = SingleInstanceServerPath(name, {own});
    if (!path.isEmpty())
        return path;
    const QString user_data = DirectoryManagerImpl().GetUserDataDirPath();
    QDir().mkpath(user_data);
    return SingleInstanceServerPath(name, {user_data});
}

QString SingleInstanceServerPath(const QString& name, const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString clean = QDir::cleanPath(folder);
        if (IsPrivateFolder(folder) && FitsSocketAddress(clean, name))
            return clean + QLatin1Char('/') + name;
    }
    return QString();
}

}  // namespace velqo
