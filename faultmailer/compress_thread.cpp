#include "faultmailer/compress_thread.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/zip_file.h"

namespace velqo {

CompressThread::CompressThread(const QString& folder)
    : folder_(folder.isEmpty() ? DirectoryManagerImpl().GetCrashReportsDirPath() : folder)
{
}

bool CompressThread::CompressCrashFolder(QString& zip_file_name)
{
    zip_file_name = folder_ + QStringLiteral("/crash_reports.zip");
    // The archive lies inside the folder it packs; the packer leaves it out.
    return ZipFile().Compress(folder_, zip_file_name);
}

void CompressThread::run()
{
    QString zip_file_name;
    CompressCrashFolder(zip_file_name);
    emit CompressComplete(zip_file_name);
}

}  // namespace velqo
