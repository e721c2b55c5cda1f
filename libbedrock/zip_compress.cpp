#include "libbedrock/zip_compress.h"

#include "libbedrock/zip_writer.h"

#include <QDir>
#include <QFileInfo>

namespace velqo {

namespace {

// The archive may lie inside the folder it packs: reading it while it grows
// would never reach its end.
bool IsArchive(const QFileInfo& entry, const QString& archive)
{
    const QString target = QFileInfo(archive).canonicalFilePath();
    return !target.isEmpty() && entry.canonicalFilePath() == target;
}

}  // namespace

bool ZipCompress::AddFolder(const QString& folder, const QString& prefix, const QString& archive,
                            void* handle)
{
    bool ok = ZipWriter::AddFolder(handle, prefix);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (IsArchive(entry, archive))
            continue;
        // A link could lead back up the tree or carry a file from outside
        // the folder into the archive.
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            ok = AddFolder(entry.absoluteFilePath(), prefix + QLatin1Char('/') + entry.baseName(), archive,
                           handle) &&
                 ok;
        } else {
            ok = ZipWriter::AddFile(handle, prefix + QLatin1Char('/') + entry.fileName(),
                                    entry.absoluteFilePath()) &&
                 ok;
        }
    }
    return ok;
}

}  // namespace velqo
