#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace velqo {

// Packs files and folders into new ZIP archives and unpacks them. Every
// writing operation creates a new archive (replacing one at that path) and
// returns false when the path is empty or the archive cannot be created or
// completed (a full disk).
class ZipFile {
public:
    virtual ~ZipFile() = default;

    // Adds each file as prefix + its bare name (no separator is inserted).
    // The second text plays no part.
    virtual bool CompressFiles(const std::wstring& archive, const std::wstring& unused,
                               const std::vector<std::wstring>& files, const std::wstring& prefix);
    // One empty folder member per name. The second text plays no part.
    virtual bool CompressFolders(const std::wstring& archive, const std::wstring& unused,
                                 const std::vector<std::wstring>& folders);

    // The folder under its own name, recursively; true when the archive was
    // created and every member was added.
    bool Compress(const QString& folder, const QString& archive);
    // File i under name i, as many pairs as the shorter list holds.
    bool Compress(const std::wstring& archive, const std::vector<std::wstring>& names,
                  const std::vector<std::wstring>& files);
    bool Compress(const QString& archive, const QStringList& names, const QStringList& files);
    // A folder member, then one file under name.
    static bool Compress(const std::wstring& archive, const std::wstring& folder, const std::wstring& name,
                         const std::wstring& file);

    // Extracts the one member named exactly name into folder.
    bool UnCompress(const std::wstring& archive, const std::wstring& name, const std::wstring& folder);
    // Extracts every member into folder (see ZipExtractor for what is
    // refused); false when an argument is empty, the archive cannot be
    // opened, or any member was refused or failed.
    bool Uncompress(const std::wstring& archive, const std::wstring& folder);
};

}  // namespace velqo
