/*
 * Packs the crash folder on a worker thread: run calls CompressCrashFolder and then emits the
 * archive path to the connected receivers.
 */
#include "faultmailer/compress_thread.h"

#include "faultmailer/crash_folder_packing.h"
#include "libbedrock/directory_manager.h"

namespace velqo {

CompressThread::CompressThread(const QString& folder)
    : folder_(folder.isEmpty() ? DirectoryManagerImpl().GetCrashReportsDirPath() : folder)
{
}

bool CompressThread::CompressCrashFolder(QString& zip_file_name)
{
    // Set before packing, so run has a path to emit even when packing fails.
    zip_file_name = CrashArchivePath(folder_);
    return PackCrashFolder(folder_);
}

void CompressThread::run()
{
    QString zip_file_name;
    CompressCrashFolder(zip_file_name);
    emit CompressComplete(zip_file_name);
}

}  // namespace velqo
