/*
 * Checks the files already in the "downloads" folder against the changed-file list. Reading that
 * list creates the staging folder for the manifest, so it is removed whatever the result.
 */
#include "update/download_app_file_thread_ex.h"

#include "update/update_verifier.h"
#include "update/updater_settings.h"

namespace velqo {

void DownloadAppFileThreadEx::run()
{
    std::vector<ChangedFile> changed;
    const bool result = ReadChangedFiles(changed) &&
                        UpdateVerifier(changed).Verify(UpdaterProgramDir() + QStringLiteral("/downloads"));
    RemoveStaging();
    if (!CurrentThreadInterrupted())
        emit DownloadFinish(result);
}

}  // namespace velqo
