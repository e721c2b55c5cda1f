#include "update/updater_settings.h"

#include "libbedrock/directory_manager.h"

namespace velqo {

namespace {

// The updater's own folder locator, made once and kept for the process.
DirectoryManagerImpl* DirectoryManager()
{
    static DirectoryManagerImpl* manager = new DirectoryManagerImpl();
    return manager;
}

}  // namespace

UpdaterSettings& GetUpdaterSettings()
{
    static UpdaterSettings settings;
    return settings;
}

QString UpdaterProgramDir()
{
    const QString& folder = GetUpdaterSettings().program_dir;
    return folder.isEmpty() ? DirectoryManager()->GetApplicationDirPath() : folder;
}

}  // namespace velqo
