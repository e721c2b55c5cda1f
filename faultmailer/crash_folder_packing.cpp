/*
 * Derives the archive path from the crash folder and hands both to the zip code.
 */
#include "faultmailer/crash_folder_packing.h"

#include "libbedrock/zip_file.h"

namespace velqo {

QString CrashArchivePath(const QString& folder)
{
    return folder + QStringLiteral("/crash_reports.zip");
}

bool PackCrashFolder(const QString& folder)
{
    return ZipFile().Compress(folder, CrashArchivePath(folder));
}

}  // namespace velqo
