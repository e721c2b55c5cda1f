#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace velqo {

// Copies of the remote-control program are told apart by their executable
// (/proc/PID/exe), never by name alone ("tool" is a common name), and only
// the calling user's are ever seen or ended.

// Process ids of the calling user's processes running tool_path.
QList<qint64> FindRemoteToolProcesses(const QString& tool_path);
bool IsRemoteToolProcess(qint64 pid, const QString& tool_path);

// Ends every such process (SIGKILL) and waits up to timeout_ms until none is
// left; returns how many were sent the signal.
int EndRemoteToolProcesses(const QString& tool_path, int timeout_ms = 3000);

}  // namespace velqo
