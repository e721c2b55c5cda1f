#pragma once

#include <QString>

namespace velqo {

// Shortcuts over LinuxProcess by executable file name.
bool IsRunProcessEx(const QString& name);
bool KillProcessEx(const QString& name);

// By executable path instead of name, and only the calling user's
// processes: a program of one installation never touches another's.
bool IsProgramRunning(const QString& path);
// Ends (SIGKILL) every such process; false when none was found.
bool EndProgram(const QString& path);

// Opens the POSIX named semaphore "/<name>" (the named mutex of this system)
// and closes it at once; true when it existed. It is neither posted nor
// removed.
bool ReleaseMutexByName(const QString& name);

}  // namespace velqo
