/*
 * Counts, logs and signals failed writes through one process-wide object, and separately tests
 * whether a folder can take new files.
 */
#include "libbedrock/storage_alarm.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace velqo {

StorageAlarm* StorageAlarm::Instance()
{
    // Never deleted, so reports made during static destruction still find it.
    static StorageAlarm* const alarm = new StorageAlarm;
    return alarm;
}

void StorageAlarm::Report(const QString& what, const QString& detail)
{
    ++count_;
    qWarning().noquote() << "storage:" << what << "could not be written:" << detail;
    emit SigWriteFailed(what, detail);
}

QString StorageAlarm::FolderTrouble(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder cannot be made");
    const QStorageInfo volume(folder);
    if (volume.isValid() && volume.isReadOnly())
        return QStringLiteral("the file system is read-only");
    // QTemporaryFile fills in the X's with a unique name and removes the file when probe goes out
    // of scope. The flush pushes the byte out of Qt's buffer, so a refused write shows here.
    QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
    if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush())
        return QStringLiteral("no file can be written: ") + probe.errorString();
    probe.close();
    if (volume.isValid() && volume.bytesAvailable() < kMinFreeBytes)
        return QStringLiteral("only %1 bytes free").arg(volume.bytesAvailable());
    return QString();
}

}  // namespace velqo
