/*
 * Keeps a line-based journal of an installation in its folder: a header, one line per replaced
 * file, created file or created folder, and a COMMIT line. Create or OpenExisting opens the file
 * and takes an exclusive lock; recording, reading and removing work only while it is open. Append
 * syncs each line before it reports success. The lock belongs to the descriptor in fd_, so Close
 * releases it, and so does the end of the process.
 */
#include "libbedrock/install_journal.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqo {

namespace {

// A journal lists one line per installed file; this is far beyond any
// installation and keeps a damaged file from filling the memory.
constexpr qint64 kMaxJournalBytes = 64 << 20;

QByteArray Encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The path still names the open file (it was not removed or replaced while
// the lock was being taken).
bool StillNamed(int fd, const QByteArray& path)
{
    struct stat open_file;
    struct stat named;
    return ::fstat(fd, &open_file) == 0 && ::lstat(path.constData(), &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// Makes the creation or removal of the journal itself durable.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The letters must match those in ParseLine, which refuses the '?' fallback.
char ActionLetter(InstallJournal::Action action)
{
    switch (action) {
        case InstallJournal::Action::kReplaced:
            return 'R';
        case InstallJournal::Action::kCreated:
            return 'C';
        case InstallJournal::Action::kFolderCreated:
            return 'D';
    }
    return '?';
}

// Reads one line without its newline: "R bin/app" gives kReplaced with the path "bin/app". The
// shortest entry is three bytes: letter, space and one character of path.
bool ParseLine(const QByteArray& line, InstallJournal::Contents& contents)
{
    if (line == "COMMIT") {
        contents.committed = true;
        return true;
    }
    if (line.size() < 3 || line.at(1) != ' ')
        return false;
    InstallJournal::Entry entry;
    switch (line.at(0)) {
        case 'R':
            entry.action = InstallJournal::Action::kReplaced;
            break;
        case 'C':
            entry.action = InstallJournal::Action::kCreated;
            break;
        case 'D':
            entry.action = InstallJournal::Action::kFolderCreated;
            break;
        default:
            return false;
    }
    entry.path = QString::fromUtf8(line.mid(2));
    // Paths read from disk pass the same test as those given to Record. The round trip refuses
    // invalid UTF-8, which decoding would silently turn into a different name.
    if (!InstallJournal::IsSafeRelativePath(entry.path) || entry.path.toUtf8() != line.mid(2))
        return false;
    contents.entries.push_back(entry);
    return true;
}

}  // namespace

QString InstallJournalPath(const QString& folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kInstallJournalName);
}

// Uses lstat, so a symbolic link of that name counts as present even when its target is missing.
bool IsInstallJournalPresent(const QString& folder)
{
    struct stat info;
    return ::lstat(Encoded(InstallJournalPath(folder)).constData(), &info) == 0;
}

InstallJournal::InstallJournal(const QString& folder) : folder_(folder) {}

InstallJournal::~InstallJournal()
{
    Close();
}

// Judges the text alone and does not look at the disk. Line breaks are refused because they would
// split a journal entry, and ".." because it could climb out of the folder.
bool InstallJournal::IsSafeRelativePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        path.contains(QChar(0)) || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        return false;
    // Splitting keeps empty parts, so "a//b" and "a/" are refused as well.
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

bool InstallJournal::Create()
{
    if (IsOpen())
        return false;
    const QByteArray path = Encoded(InstallJournalPath(folder_));
    // O_EXCL makes this fail when a journal already exists; such a journal is opened with
    // OpenExisting instead.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    // Another updater may have found the new, still empty journal and taken
    // it for an interrupted one; then this install does not start.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(fd, path)) {
        ::close(fd);
        // The file is not unlinked here, since another process may hold it by now.
        return false;
    }
    // Set before the header is written, because Append and Remove both need an open journal.
    fd_ = fd;
    if (!Append(QByteArray(kInstallJournalHeader) + '\n')) {
        Remove();
        return false;
    }
    // Append synced the content; this syncs the folder entry, without which the file could be
    // missing after a power loss.
    SyncFolder(folder_);
    return true;
}

// Takes the lock without waiting and does not check the content, which is left to Read. A symbolic
// link at the path gives kFailed, not kAbsent.
InstallJournal::OpenResult InstallJournal::OpenExisting()
{
    if (IsOpen())
        return OpenResult::kFailed;
    const QByteArray path = Encoded(InstallJournalPath(folder_));
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? OpenResult::kAbsent : OpenResult::kFailed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept before the close, which may change errno.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? OpenResult::kBusy : OpenResult::kFailed;
    }
    // The previous holder may have removed the journal between our open and our lock; we would
    // then hold a file without a name.
    if (!StillNamed(fd, path)) {
        ::close(fd);
        return OpenResult::kAbsent;
    }
    fd_ = fd;
    return OpenResult::kOpened;
}

bool InstallJournal::Record(Action action, const QString& path)
{
    if (!IsSafeRelativePath(path))
        return false;
    return Append(QByteArray(1, ActionLetter(action)) + ' ' + path.toUtf8() + '\n');
}

bool InstallJournal::RecordCommit()
{
    return Append(QByteArrayLiteral("COMMIT\n"));
}

bool InstallJournal::Append(const QByteArray& line)
{
    // Read moves the same file position, so each append seeks to the end first.
    if (!IsOpen() || ::lseek(fd_, 0, SEEK_END) < 0)
        return false;
    const char* data = line.constData();
    qint64 left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    // Also flushes the new file size, without which the line could not be read back.
    return ::fdatasync(fd_) == 0;
}

// Fills contents only on success. An empty file, or one cut off within its header, reads as a
// journal without entries and not committed.
bool InstallJournal::Read(Contents& contents) const
{
    if (!IsOpen() || ::lseek(fd_, 0, SEEK_SET) < 0)
        return false;
    QByteArray text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        text.append(buffer, static_cast<int>(got));
        if (text.size() > kMaxJournalBytes)
            return false;
    }
    Contents read;
    // Only complete lines count: the last one may have been cut off.
    QList<QByteArray> lines = text.split('\n');
    // "H\nR a\n" splits into "H", "R a" and an empty part, which goes; in "H\nR a\nC b" the
    // unfinished "C b" goes instead.
    lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            if (lines.at(0) != kInstallJournalHeader)
                return false;
            continue;
        }
        // One bad complete line refuses the whole journal, so a caller does not get a partial
        // list.
        if (!ParseLine(lines.at(i), read))
            return false;
    }
    contents = read;
    return true;
}

bool InstallJournal::Remove()
{
    if (!IsOpen())
        return false;
    // Unlinked while the lock is still held, so a process that opened the file earlier and locks
    // it after our Close finds in StillNamed that it is gone.
    const bool removed = ::unlink(Encoded(InstallJournalPath(folder_)).constData()) == 0;
    SyncFolder(folder_);
    Close();
    return removed;
}

// Releases the lock but leaves the journal on disk. Resetting fd_ makes a second call harmless, as
// when the destructor follows Remove.
void InstallJournal::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

}  // namespace velqo
