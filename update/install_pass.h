#pragma once

#include "libbedrock/install_journal.h"

#include <QString>

#include <functional>

namespace velqo {

// Copies an unpacked, verified update over the installation. A replaced file
// first gets the ending ".old"; afterwards the ".old" files are deleted
// (commit) or put back (rollback), and files and folders this run created
// are removed on rollback. Every step is written to the install journal
// before it is taken, so an updater ended half-way can be rolled back by the
// next one (RecoverInterruptedInstall).
class InstallPass {
public:
    enum class Step { kRenamed, kWritten, kFolderMade };
    // Told after each step, with the path relative to the target.
    using Observer = std::function<void(Step step, const QString& path)>;

    InstallPass(const QString& source, const QString& target);

    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    // Copies the source tree over the target; returns the number of
    // failures (1 when the journal could not be made: another install runs).
    // A new file keeps the mode of its unpacked copy, and the execute bits of
    // the file it replaces.
    int CopyDownloads();
    // With failures 0 deletes the ".old" files, otherwise rolls the copy back.
    // False when a step of the rollback failed: the journal then stays for the
    // next updater, and with it every ".old" file.
    bool CommitOrRollback(int failures);

private:
    int CopyFolder(const QString& relative);
    bool CopyFile(const QString& relative);
    bool MakeFolder(const QString& relative);
    void Notify(Step step, const QString& relative);

    QString source_;
    QString target_;
    InstallJournal journal_;
    Observer observer_;
};

// Finishes what an updater left in folder: a committed install is completed,
// any other rolled back. An install that another running updater holds is
// left alone. True when no journal is left.
bool RecoverInterruptedInstall(const QString& folder);

}  // namespace velqo
