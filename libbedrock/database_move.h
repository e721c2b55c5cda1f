#pragma once

#include <QString>

namespace velqo {

// Moves an SQLite database to new_file without a moment in which it could
// be lost: the old database is copied with SQLite's backup API (which takes
// in what its -journal or -wal side file holds), the copy is synced, checked
// to open and to hold as many rows in every table as the original, and only
// then put in place; the old file and its side files go last. An existing
// new_file is never overwritten. False when nothing was moved; the old
// database is then left as it was.
bool MoveSqliteDatabase(const QString& old_file, const QString& new_file);

}  // namespace velqo
