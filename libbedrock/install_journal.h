#pragma once

#include <QString>

#include <vector>

namespace velqo {

// The journal the updater keeps in the program folder while it replaces the
// installation. Every step is written down (and synced) before it is taken,
// so an install that was cut short can be rolled back by the next updater.
// While the file exists, the ".old" files in the folder still hold the
// previous installation: nothing may remove them.
//
// Format: UTF-8 text, one line each. The first line is kInstallJournalHeader;
// then per step "R <path>" (the file was renamed to <path>.old before its new
// copy was written), "C <path>" (a new file was written where none was) or
// "D <path>" (a folder was created); "COMMIT" once every new copy is complete.
// Paths are relative to the program folder, separated by "/". A last line
// without its line end was cut off while being written and counts as not
// written (its step had not started).
inline constexpr char kInstallJournalName[] = "update.journal";
inline constexpr char kInstallJournalHeader[] = "mirolan install journal 1";

QString InstallJournalPath(const QString& folder);
// True while an install in folder runs or waits to be rolled back.
bool IsInstallJournalPresent(const QString& folder);

class InstallJournal {
public:
    enum class Action { kReplaced, kCreated, kFolderCreated };
    struct Entry {
        Action action;
        QString path;
    };
    struct Contents {
        std::vector<Entry> entries;
        bool committed = false;
    };
    enum class OpenResult { kOpened, kAbsent, kBusy, kFailed };

    explicit InstallJournal(const QString& folder);
    // Releases the lock; the file stays.
    ~InstallJournal();
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    // Creates the journal and holds its lock; false when one exists already
    // or it cannot be made.
    bool Create();
    // Opens the journal left in the folder and takes its lock; kBusy while
    // another process holds it (an install under way).
    OpenResult OpenExisting();

    // Appends one step and syncs it; false when it could not be written (the
    // step must then not be taken). Paths holding a line end are refused.
    bool Record(Action action, const QString& path);
    bool RecordCommit();
    // Reads what was recorded; false when the file is damaged (an unknown
    // line, a path that leaves the folder).
    bool Read(Contents& contents) const;
    // Deletes the journal (still holding the lock) and closes it.
    bool Remove();

    bool IsOpen() const { return fd_ >= 0; }

    // A recorded path stays inside the folder: relative, no empty, "." or
    // ".." component, no backslash or NUL.
    static bool IsSafeRelativePath(const QString& path);

private:
    bool Append(const QByteArray& line);
    void Close();

    QString folder_;
    int fd_ = -1;
};

}  // namespace velqo
