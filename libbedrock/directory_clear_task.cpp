/*
 * Walks a folder tree and deletes the entries that two predicates pick out. DoWork hands the task
 * folder to TraverseDir, which asks file_restrict_ about files and links and dir_restrict_ about
 * folders, and calls itself for a folder that is kept. Both predicates start as IsPathOutdated,
 * which applies IsOutdated to the entry's modification time and the current clock.
 */
#include "libbedrock/directory_clear_task.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velqo {

DirectoryClearTask::DirectoryClearTask(const QString& folder)
    : dir_restrict_(&DirectoryClearTask::IsPathOutdated),
      file_restrict_(&DirectoryClearTask::IsPathOutdated),
      task_dir_(folder)
{
}

void DirectoryClearTask::SetTaskDir(const QString& folder)
{
    task_dir_ = folder;
}
QString DirectoryClearTask::GetTaskDir() const
{
    return task_dir_;
}
// An empty function matches nothing, so files and links are then kept.
void DirectoryClearTask::SetFileRestrict(const Restrict& restrict)
{
    file_restrict_ = restrict;
}
DirectoryClearTask::Restrict DirectoryClearTask::GetFileRestrict() const
{
    return file_restrict_;
}
// With an empty function no folder is removed as a whole, but the walk still enters each one and
// clears files in it.
void DirectoryClearTask::SetDirRestrict(const Restrict& restrict)
{
    dir_restrict_ = restrict;
}
DirectoryClearTask::Restrict DirectoryClearTask::GetDirRestrict() const
{
    return dir_restrict_;
}

void DirectoryClearTask::DoWork()
{
    TraverseDir(task_dir_);
}

bool DirectoryClearTask::IsOutdated(const QDateTime& modified, const QDateTime& now)
{
    if (modified.date() < now.date())
        return true;
    // At 15:20 the limit is 15 - 10 = 5, so a file from 04:59 today is outdated and one from 05:00
    // is not. Up to 10:59 the limit is zero or less, and nothing modified today qualifies.
    return modified.time().hour() < now.time().hour() - 10;
}

bool DirectoryClearTask::IsPathOutdated(const QString& path)
{
    return IsOutdated(QFileInfo(path).lastModified(), QDateTime::currentDateTime());
}

void DirectoryClearTask::TraverseDir(const QString& folder)
{
    // Default listing: hidden and system entries are left out.
    const QFileInfoList entries = QDir(folder).entryInfoList();
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        // A link is removed as a link and never followed, so the walk cannot
        // reach or delete anything outside the task folder.
        if (entry.isFile() || entry.isSymLink()) {
            if (file_restrict_ && file_restrict_(path)) {
                qDebug() << "remove file=>" << path;
                QFile::remove(path);
            }
        } else if (entry.isDir() && entry.fileName() != QLatin1String(".") &&
                   entry.fileName() != QLatin1String("..")) {
            // A matching folder goes with all its content, and file_restrict_ is not asked about
            // the files in it.
            if (dir_restrict_ && dir_restrict_(path)) {
                qDebug() << "remove dir=>" << path;
                QDir(path).removeRecursively();
            } else {
                TraverseDir(path);
            }
        }
    }
}

}  // namespace velqo
