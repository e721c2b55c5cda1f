#include "platform/remotetool/remote_tool_processes.h"

#include "libbedrock/linux_process.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <list>
#include <sys/types.h>

namespace velqo {

QList<qint64> FindRemoteToolProcesses(const QString& tool_path)
{
    QList<qint64> found;
    if (tool_path.isEmpty())
        return found;
    std::list<uint32_t> ids;
    LinuxProcess().GetOwnProcessIdsByExecutable(tool_path.toStdWString(), ids);
    for (uint32_t pid : ids)
        found.append(pid);
    return found;
}

bool IsRemoteToolProcess(qint64 pid, const QString& tool_path)
{
    return pid > 0 && FindRemoteToolProcesses(tool_path).contains(pid);
}

int EndRemoteToolProcesses(const QString& tool_path, int timeout_ms)
{
    const QList<qint64> ids = FindRemoteToolProcesses(tool_path);
    for (qint64 pid : ids)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    // A killed copy leaves the list once the kernel has torn it down (a
    // zombie no longer shows its executable).
    QElapsedTimer clock;
    clock.start();
    while (!ids.isEmpty() && !FindRemoteToolProcesses(tool_path).isEmpty() && clock.elapsed() < timeout_ms)
        QThread::msleep(2);
    return ids.size();
}

}  // namespace velqo
