/*
 * Wraps a temporary LinuxProcess per call to answer process questions with yes or no, and probes
 * for a named semaphore.
 */
#include "libbedrock/process_helpers.h"

#include "libbedrock/linux_process.h"

#include <csignal>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/types.h>

namespace velqo {

bool IsRunProcessEx(const QString& name)
{
    return LinuxProcess().IsRunProcess(name.toStdWString());
}

bool KillProcessEx(const QString& name)
{
    return LinuxProcess().KillProcess(name.toStdWString());
}

bool IsProgramRunning(const QString& path)
{
    std::list<uint32_t> ids;
    return LinuxProcess().GetOwnProcessIdsByExecutable(path.toStdWString(), ids) && !ids.empty();
}

bool EndProgram(const QString& path)
{
    std::list<uint32_t> ids;
    LinuxProcess().GetOwnProcessIdsByExecutable(path.toStdWString(), ids);
    for (uint32_t pid : ids)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    // True means that processes were found, not that each signal was delivered or that they have
    // already ended.
    return !ids.empty();
}

bool ReleaseMutexByName(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QByteArray posixName = '/' + name.toUtf8();
    // Without O_CREAT an unknown name fails here instead of creating a semaphore.
    sem_t* handle = sem_open(posixName.constData(), 0);
    if (handle == SEM_FAILED)
        return false;
    return sem_close(handle) == 0;
}

}  // namespace velqo
