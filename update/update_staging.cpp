/*
 * Keeps a download folder per process inside the program folder, with the manifest, numbered
 * archives and a tree of unpacked files. Create has to succeed first, since the other paths are
 * built on the folder it sets. The process id in the folder's name lets a later run's RemoveStale
 * recognise what an ended process left behind.
 */
#include "update/update_staging.h"

#include "libbedrock/zip_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

namespace velqo {

namespace {

const char kPrefix[] = "downloads-";

// Whether process pid still runs (as any user).
bool ProcessExists(qint64 pid)
{
    return pid > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

}  // namespace

UpdateStaging::UpdateStaging(const QString& program_dir) : program_dir_(program_dir) {}

bool UpdateStaging::Create()
{
    if (IsCreated())
        return true;
    QTemporaryDir folder(program_dir_ + QLatin1Char('/') + QLatin1String(kPrefix) +
                         QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
    if (!folder.isValid())
        return false;
    // Otherwise the folder would vanish with the local object when this method returns.
    folder.setAutoRemove(false);
    folder_ = folder.path();
    if (!QDir().mkdir(TreeFolder()) || !QDir().mkdir(folder_ + QStringLiteral("/archives"))) {
        Remove();
        return false;
    }
    return true;
}

QString UpdateStaging::TreeFolder() const
{
    return folder_ + QStringLiteral("/files");
}

QString UpdateStaging::ArchivePath(int index) const
{
    return folder_ + QStringLiteral("/archives/%1.zip").arg(index);
}

QString UpdateStaging::ManifestPath(const QString& name) const
{
    return folder_ + QLatin1Char('/') + name;
}

bool UpdateStaging::Unpack(int index)
{
    const QString archive = ArchivePath(index);
    if (!QFile::exists(archive))
        return false;
    const bool unpacked = ZipFile().Uncompress(archive.toStdWString(), TreeFolder().toStdWString());
    // Dropped whether or not unpacking worked, so a second call for the same index returns false.
    QFile::remove(archive);
    return unpacked;
}

void UpdateStaging::Remove()
{
    // An empty path means the current directory to QDir, which would then be deleted.
    if (folder_.isEmpty())
        return;
    QDir(folder_).removeRecursively();
    folder_.clear();
}

void UpdateStaging::RemoveStale(const QString& program_dir)
{
    // "downloads-4711-aBcXyZ" yields process 4711; folders that merely share the prefix are left
    // alone.
    static const QRegularExpression name(QStringLiteral("^downloads-(\\d+)-[A-Za-z0-9]{6}$"));
    const QDir folder(program_dir);
    for (const QFileInfo& entry :
         folder.entryInfoList({QLatin1String(kPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden)) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid != QCoreApplication::applicationPid() && !ProcessExists(pid))
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

}  // namespace velqo
