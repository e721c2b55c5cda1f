#pragma once

#include <QString>
#include <QStringList>

namespace velqo {

// The updater's own files in the program folder: in use while it runs, so
// an update can only move them aside.
const QStringList& UpdaterOwnFiles();

// Renames file index of UpdaterOwnFiles in folder to its name with ".old"
// appended, removing an older ".old" file first. On failure (also for an
// index outside the list) writes "Rename failed." to the debug output and
// returns false.
bool RenameToOld(const QString& folder, int index);

}  // namespace velqo
