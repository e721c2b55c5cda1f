/*
 * Relocates an SQLite database by copying, checking and renaming, and deletes the original last.
 * MoveSqliteDatabase opens the source and counts its rows, CopyInto fills a temporary file beside
 * the target, and HoldsTheSameRows reopens that file to compare the counts. The source stays open
 * until the copy has its final name, and a failure before the rename removes the temporary file.
 */
#include "libbedrock/database_move.h"

#include "libbedrock/durable_write.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <map>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace velqo {

namespace {

using RowCounts = std::map<std::string, sqlite3_int64>;

// One connection, closed when it goes.
struct Database {
    sqlite3* handle = nullptr;
    ~Database() { Close(); }
    void Close()
    {
        if (handle)
            sqlite3_close_v2(handle);
        // Cleared so that the destructor does not close the handle again after an explicit Close.
        handle = nullptr;
    }
    bool Open(const std::string& path, int flags)
    {
        // SQLite usually hands back a handle even when opening fails, which is why the destructor
        // closes whatever is set.
        return sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) == SQLITE_OK;
    }
    bool Run(const char* sql) { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

// Runs a statement and calls row for each result row; false on any error.
template <typename Row>
bool Each(sqlite3* db, const std::string& sql, Row row)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return false;
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW)
        row(statement);
    sqlite3_finalize(statement);
    // Rows may already have been passed on when a later step fails, so callers must not use them
    // after false.
    return status == SQLITE_DONE;
}

std::string QuotedName(const std::string& name)
{
    // A table name cannot be a bound parameter, so it is quoted, with inner quotes doubled: a"b
    // becomes "a""b".
    std::string quoted = "\"";
    for (const char ch : name)
        quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return quoted + "\"";
}

// The row count of every table, after SQLite's own consistency check.
bool CountRows(sqlite3* db, RowCounts& counts)
{
    std::string check;
    // A sound database answers with the single row "ok"; otherwise the first row describes a
    // problem and fails the comparison.
    if (!Each(db, "PRAGMA quick_check",
              [&](sqlite3_stmt* s) {
                  if (check.empty())
                      check = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
              }) ||
        check != "ok")
        return false;
    std::vector<std::string> tables;
    if (!Each(db, "SELECT name FROM sqlite_master WHERE type='table'", [&](sqlite3_stmt* s) {
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        }))
        return false;
    for (const std::string& table : tables) {
        if (!Each(db, "SELECT count(*) FROM " + QuotedName(table),
                  [&](sqlite3_stmt* s) { counts[table] = sqlite3_column_int64(s, 0); }))
            return false;
    }
    return true;
}

// Copies source into the empty file at path and syncs it. The copy keeps a
// rollback journal, so it is one file once closed.
bool CopyInto(sqlite3* source, const std::string& path)
{
    Database copy;
    // Without the create flag the file must exist already; SQLite takes an empty one as an empty
    // database.
    if (!copy.Open(path, SQLITE_OPEN_READWRITE))
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle, "main", source, "main");
    if (!backup)
        return false;
    const int stepped = sqlite3_backup_step(backup, -1);
    // The finish call comes first in the test because it must release the backup even when the
    // step failed.
    if (sqlite3_backup_finish(backup) != SQLITE_OK || stepped != SQLITE_DONE)
        return false;
    // The backup carries over a source's write-ahead mode, and content left in a -wal file would
    // not follow the rename.
    if (!copy.Run("PRAGMA journal_mode=DELETE"))
        return false;
    copy.Close();
    return SyncFileContent(path);
}

bool HoldsTheSameRows(const std::string& path, const RowCounts& expected)
{
    Database copy;
    RowCounts counts;
    // Comparing the maps checks names as well as counts, so a missing table fails just as 9 rows
    // against 10 do.
    return copy.Open(path, SQLITE_OPEN_READONLY) && CountRows(copy.handle, counts) && counts == expected;
}

void RemoveWithSideFiles(const std::string& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal", ""})
        ::unlink((path + suffix).c_str());
}

}  // namespace

bool MoveSqliteDatabase(const QString& old_file, const QString& new_file)
{
    const std::string from = QFile::encodeName(old_file).toStdString();
    const std::string to = QFile::encodeName(new_file).toStdString();
    // For a link whose target is gone, exists() says false, so links are tested separately.
    if (!QFileInfo(old_file).isFile() || QFileInfo::exists(new_file) || QFileInfo(new_file).isSymLink())
        return false;
    // Read-write, so a journal left by a crash is rolled back and a
    // write-ahead log is read before copying.
    Database source;
    RowCounts counts;
    if (!source.Open(from, SQLITE_OPEN_READWRITE) || !CountRows(source.handle, counts))
        return false;
    // The temporary file lies in the target's folder because rename cannot cross file systems.
    std::string temporary = to + ".moving-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    ::close(fd);
    // The target is looked for once more after the copying, since rename would silently replace a
    // file created meanwhile.
    if (!CopyInto(source.handle, temporary) || !HoldsTheSameRows(temporary, counts) ||
        QFileInfo::exists(new_file) || ::rename(temporary.c_str(), to.c_str()) != 0 ||
        !SyncParentFolder(to)) {
        RemoveWithSideFiles(temporary);
        return false;
    }
    source.Close();
    RemoveWithSideFiles(from);
    // The new database is in place by now, so the result of this sync does not change the answer.
    SyncParentFolder(from);
    return true;
}

}  // namespace velqo
