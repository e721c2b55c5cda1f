#pragma once

#include <QString>

namespace velqo {

// Adds a folder's contents to an open archive.
class ZipCompress {
public:
    virtual ~ZipCompress() = default;
    // Adds the folder member prefix, then each entry of folder in name order
    // ignoring case: files as prefix/name, subfolders recursively under
    // prefix/<name up to its first ".">. The archive itself is left out
    // when it lies inside the folder, and symbolic links are never
    // followed. True when every member was added.
    virtual bool AddFolder(const QString& folder, const QString& prefix, const QString& archive,
                           void* handle);
};

}  // namespace velqo
