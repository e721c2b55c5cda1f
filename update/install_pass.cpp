/*
 * Copies a source tree over an installation under a journal, so that the copy can be undone.
 * CopyDownloads creates the journal and walks the source folders, recording each file or folder
 * before the target changes. CommitOrRollback comes afterwards and hands the same open journal to
 * Resolve, which either marks the install committed and deletes the ".old" copies or undoes the
 * entries. RecoverInterruptedInstall enters Resolve with a journal found on disk, so an
 * interrupted run ends by the same path.
 */
#include "update/install_pass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqo {

namespace {

const char kOldSuffix[] = ".old";

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool Lstat(const QString& path, struct stat& info)
{
    // lstat looks at a link itself, so a dangling link still counts as present and a link to a
    // folder does not count as a folder.
    return ::lstat(Native(path).constData(), &info) == 0;
}

bool Exists(const QString& path)
{
    struct stat info;
    return Lstat(path, info);
}

// Removes a file or link; a missing one counts as removed.
bool RemoveFile(const QString& path)
{
    return ::unlink(Native(path).constData()) == 0 || errno == ENOENT;
}

bool Rename(const QString& from, const QString& to)
{
    return ::rename(Native(from).constData(), Native(to).constData()) == 0;
}

bool WriteAll(int fd, const char* data, qint64 size)
{
    // write may take only part of the buffer: if 4096 of 10000 bytes go out, the loop carries on
    // with the remaining 5904.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Writes a new file at target (which must not exist) from source, synced to
// disk before it counts as written.
bool WriteCopy(const QString& source, const QString& target, mode_t mode)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const int fd =
        ::open(Native(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk before the end means a read error; an empty source skips the loop and
        // gives an empty file.
        ok = !chunk.isEmpty() && WriteAll(fd, chunk.constData(), chunk.size());
    }
    // The umask trims the mode given to open, so fchmod sets it again in full.
    ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // close comes first in the test so that the descriptor is released even after a failed write.
    return ::close(fd) == 0 && ok;
}

QString Join(const QString& folder, const QString& relative)
{
    return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}

// Puts the installation back as the journal says it was. False when a step
// failed.
bool RollBack(const QString& folder, const InstallJournal::Contents& contents)
{
    bool ok = true;
    // Newest entry first: files made inside a new folder must be gone before rmdir can take the
    // folder.
    for (auto entry = contents.entries.rbegin(); entry != contents.entries.rend(); ++entry) {
        const QString path = Join(folder, entry->path);
        switch (entry->action) {
            case InstallJournal::Action::kReplaced:
                // Without its ".old" copy the file was never renamed (or is back).
                if (Exists(path + QLatin1String(kOldSuffix)))
                    ok = RemoveFile(path) && Rename(path + QLatin1String(kOldSuffix), path) && ok;
                break;
            case InstallJournal::Action::kCreated:
                // ok stands last so that the removal runs even after an earlier step failed.
                ok = RemoveFile(path) && ok;
                break;
            case InstallJournal::Action::kFolderCreated:
                // Only an empty folder goes: anything else in it is not ours.
                ::rmdir(Native(path).constData());
                break;
        }
    }
    return ok;
}

void DeleteOldCopies(const QString& folder, const InstallJournal::Contents& contents)
{
    for (const InstallJournal::Entry& entry : contents.entries) {
        if (entry.action == InstallJournal::Action::kReplaced)
            RemoveFile(Join(folder, entry.path) + QLatin1String(kOldSuffix));
    }
}

// Completes or rolls back the install recorded in an open journal.
bool Resolve(InstallJournal& journal, const QString& folder, bool commit)
{
    InstallJournal::Contents contents;
    if (!journal.Read(contents))
        return false;  // damaged: left as it is, ".old" files included
    // The commit mark is journalled before any ".old" file is deleted, because without those
    // copies nothing can be put back. If the mark cannot be written, commit turns false and the
    // install is rolled back.
    if (commit && !contents.committed)
        commit = journal.RecordCommit();
    // An install already marked committed is completed even when the caller passed false.
    if (commit || contents.committed) {
        DeleteOldCopies(folder, contents);
        return journal.Remove();
    }
    if (!RollBack(folder, contents))
        return false;
    return journal.Remove();
}

}  // namespace

InstallPass::InstallPass(const QString& source, const QString& target)
    : source_(source), target_(target), journal_(target)
{
}

int InstallPass::CopyDownloads()
{
    if (!journal_.Create())
        return 1;
    return CopyFolder(QString());
}

bool InstallPass::CommitOrRollback(int failures)
{
    if (!journal_.IsOpen())
        return false;
    return Resolve(journal_, target_, failures == 0);
}

int InstallPass::CopyFolder(const QString& relative)
{
    // The empty path is the target root itself, which is not created here.
    if (!relative.isEmpty() && !MakeFolder(relative))
        return 1;
    int failures = 0;
    const QFileInfoList entries =
        QDir(Join(source_, relative))
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString child =
            relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();
        // Links are tested first, because isDir and isFile follow them.
        if (entry.isSymLink())
            ++failures;
        else if (entry.isDir())
            failures += CopyFolder(child);
        else if (!entry.isFile() || !CopyFile(child))
            ++failures;
    }
    return failures;
}

bool InstallPass::MakeFolder(const QString& relative)
{
    const QString path = Join(target_, relative);
    struct stat info;
    if (Lstat(path, info))
        return S_ISDIR(info.st_mode);  // a link to a folder could lead outside
    // Recorded first: if the updater ends before mkdir, rollback finds no folder and the failing
    // rmdir does no harm.
    if (!journal_.Record(InstallJournal::Action::kFolderCreated, relative) ||
        ::mkdir(Native(path).constData(), 0755) != 0)
        return false;
    Notify(Step::kFolderMade, relative);
    return true;
}

bool InstallPass::CopyFile(const QString& relative)
{
    const QString source = Join(source_, relative);
    const QString target = Join(target_, relative);
    const QString old = target + QLatin1String(kOldSuffix);
    struct stat source_info;
    if (!Lstat(source, source_info))
        return false;
    mode_t mode = source_info.st_mode & 0777;
    struct stat target_info;
    if (Lstat(target, target_info)) {
        if (S_ISDIR(target_info.st_mode))
            return false;
        // With a 0644 source over a 0755 target, 0644 | 0111 gives 0755, so a program stays
        // executable.
        if (S_ISREG(target_info.st_mode))
            mode |= target_info.st_mode & 0111;
        // An earlier update's copy goes before this step is recorded, so a
        // ".old" file named in the journal is always this run's.
        struct stat old_info;
        if (Lstat(old, old_info) && (S_ISDIR(old_info.st_mode) || !RemoveFile(old)))
            return false;
        // If the updater ends between record and rename, the file has no ".old" copy and RollBack
        // leaves it alone.
        if (!journal_.Record(InstallJournal::Action::kReplaced, relative) || !Rename(target, old))
            return false;
        Notify(Step::kRenamed, relative);
    } else if (!journal_.Record(InstallJournal::Action::kCreated, relative)) {
        return false;
    }
    // The target name has to be free by now, since WriteCopy opens it with O_EXCL.
    if (!WriteCopy(source, target, mode))
        return false;
    Notify(Step::kWritten, relative);
    return true;
}

void InstallPass::Notify(Step step, const QString& relative)
{
    if (observer_)
        observer_(step, relative);
}

bool RecoverInterruptedInstall(const QString& folder)
{
    InstallJournal journal(folder);
    switch (journal.OpenExisting()) {
        case InstallJournal::OpenResult::kAbsent:
            return true;
        case InstallJournal::OpenResult::kBusy:
        case InstallJournal::OpenResult::kFailed:
            return false;
        case InstallJournal::OpenResult::kOpened:
            break;
    }
    // The ended run's failure count is lost, so only a commit mark in the journal leads to
    // completion here.
    return Resolve(journal, folder, false);
}

}  // namespace velqo
