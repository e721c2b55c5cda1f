#pragma once

#include <QString>

namespace velqo {

// folder + "/crash_reports.zip": the archive lies inside the folder it packs.
QString CrashArchivePath(const QString& folder);

// Packs folder recursively, under its own name, into CrashArchivePath of it
// (the archive itself left out); true when the archive was made with every
// file. The sender's packing step without the archive path.
bool PackCrashFolder(const QString& folder);

}  // namespace velqo
