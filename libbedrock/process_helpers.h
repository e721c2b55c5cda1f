#pragma once

#include <QString>

namespace velqo {

// Shortcuts over LinuxProcess by executable file name.
bool IsRunProcessEx(const QString& name);
bool KillProcessEx(const QString& name);

// Opens the POSIX named semaphore "/<name>" (the named mutex of this system)
// and closes it at once; true when it existed. It is neither posted nor
// removed.
bool ReleaseMutexByName(const QString& name);

}  // namespace velqo
