#include "libbedrock/process_helpers.h"

#include "libbedrock/linux_process.h"

#include <fcntl.h>
#include <semaphore.h>

namespace velqo {

bool IsRunProcessEx(const QString& name)
{
    return LinuxProcess().IsRunProcess(name.toStdWString());
}

bool KillProcessEx(const QString& name)
{
    return LinuxProcess().KillProcess(name.toStdWString());
}

bool ReleaseMutexByName(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QByteArray posixName = '/' + name.toUtf8();
    sem_t* handle = sem_open(posixName.constData(), 0);
    if (handle == SEM_FAILED)
        return false;
    return sem_close(handle) == 0;
}

}  // namespace velqo
