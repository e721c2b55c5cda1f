#include "webviewer/client_control.h"

#include "libbedrock/application_config.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/linux_process.h"
#include "libbedrock/program_names.h"

#include <QDir>
#include <QProcess>

namespace velqo {

void EndRunningClient()
{
    SetApplicationRunning(0);
    WindowsProcess processes;
    processes.KillProcess(QString::fromLatin1(program_names::kClient).toStdWString());
}

QString ClientProgramPath()
{
    return DirectoryManagerImpl().GetApplicationDirPath() + QLatin1Char('/') +
           QLatin1String(program_names::kClient);
}

void StartClient()
{
    QProcess::startDetached(ClientProgramPath(), QStringList(), QDir::currentPath());
}

}  // namespace velqo
