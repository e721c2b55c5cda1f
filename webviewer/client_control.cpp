#include "webviewer/client_control.h"

#include "libbedrock/application_config.h"
#include "libbedrock/detached_start.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/process_helpers.h"
#include "libbedrock/program_names.h"

#include <QDir>

namespace velqo {

void EndRunningClient()
{
    SetApplicationRunning(0);
    // By path, not by name: a client of another program folder (another
    // role on this machine, in the middle of its lesson) is left alone.
    EndProgram(ClientProgramPath());
}

QString ClientProgramPath()
{
    return DirectoryManagerImpl().GetApplicationDirPath() + QLatin1Char('/') +
           QLatin1String(program_names::kClient);
}

void StartClient()
{
    StartDetached(ClientProgramPath(), QStringList(), QDir::currentPath());
}

}  // namespace velqo
