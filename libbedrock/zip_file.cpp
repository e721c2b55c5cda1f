/*
 * Offers packing and unpacking as single calls over ZipWriter and ZipExtractor. Each packing call
 * opens a new archive, adds its members and returns the result of Close, because a write error may
 * show only there. The unpacking calls build an extractor for the one call, and its destructor
 * closes the archive.
 */
#include "libbedrock/zip_file.h"

#include "libbedrock/zip_compress.h"
#include "libbedrock/zip_extractor.h"
#include "libbedrock/zip_writer.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace velqo {

namespace {

QString Q(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

}  // namespace

bool ZipFile::Compress(const QString& folder, const QString& archive)
{
    // Tested before the writer exists, because opening the writer would already replace an archive
    // at that path.
    if (!QFileInfo(folder).isDir())
        return false;
    ZipWriter writer(archive);
    if (!writer.IsOpen())
        return false;
    // cleanPath drops a trailing slash; without it "/tmp/photos/" would give an empty name instead
    // of "photos".
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    const bool added = ZipCompress().AddFolder(folder, name, archive, writer.Handle());
    // Close stands first so that it also runs when a member could not be added.
    return writer.Close() && added;
}

bool ZipFile::Compress(const std::wstring& archive, const std::vector<std::wstring>& names,
                       const std::vector<std::wstring>& files)
{
    ZipWriter writer(Q(archive));
    if (!writer.IsOpen())
        return false;
    // A file that cannot be opened gets no member and does not change the result.
    for (size_t i = 0; i < std::min(names.size(), files.size()); ++i)
        writer.AddFile(Q(names[i]), Q(files[i]));
    return writer.Close();
}

bool ZipFile::Compress(const QString& archive, const QStringList& names, const QStringList& files)
{
    ZipWriter writer(archive);
    if (!writer.IsOpen())
        return false;
    for (int i = 0; i < std::min(names.size(), files.size()); ++i)
        writer.AddFile(names[i], files[i]);
    return writer.Close();
}

bool ZipFile::Compress(const std::wstring& archive, const std::wstring& folder, const std::wstring& name,
                       const std::wstring& file)
{
    ZipWriter writer(Q(archive));
    if (!writer.IsOpen())
        return false;
    writer.AddFolder(Q(folder));
    // The name is stored as given and not joined to folder: to put the file inside "docs", name
    // has to be "docs/a.txt".
    writer.AddFile(Q(name), Q(file));
    return writer.Close();
}

bool ZipFile::CompressFiles(const std::wstring& archive, const std::wstring&,
                            const std::vector<std::wstring>& files, const std::wstring& prefix)
{
    ZipWriter writer(Q(archive));
    if (!writer.IsOpen())
        return false;
    // With the prefix "docs/", "/tmp/a.txt" becomes "docs/a.txt"; with "docs" it becomes
    // "docsa.txt". Files of the same name from different folders get the same member name.
    for (const std::wstring& file : files)
        writer.AddFile(Q(prefix) + QFileInfo(Q(file)).fileName(), Q(file));
    return writer.Close();
}

bool ZipFile::CompressFolders(const std::wstring& archive, const std::wstring&,
                              const std::vector<std::wstring>& folders)
{
    ZipWriter writer(Q(archive));
    if (!writer.IsOpen())
        return false;
    // The texts serve only as member names; no folder on disk is read.
    for (const std::wstring& folder : folders)
        writer.AddFolder(Q(folder));
    return writer.Close();
}

bool ZipFile::UnCompress(const std::wstring& archive, const std::wstring& name, const std::wstring& folder)
{
    ZipExtractor extractor(Q(archive), Q(folder));
    return extractor.ExtractOne(Q(name));
}

bool ZipFile::Uncompress(const std::wstring& archive, const std::wstring& folder)
{
    ZipExtractor extractor(Q(archive), Q(folder));
    return extractor.ExtractAll();
}

}  // namespace velqo
