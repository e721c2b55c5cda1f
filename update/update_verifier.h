#pragma once

#include "libbedrock/directory_tree.h"
#include "libbedrock/file_properties.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace velqo {

// Checks an unpacked update before it is installed: every file is one the
// manifest lists at that very path, among the changed entries, with a
// matching digest, and every changed entry arrived.
class UpdateVerifier {
public:
    UpdateVerifier(DirectoryTree& manifest, const std::vector<FileProperties>& changed);

    // False at the first file that does not fit, at a link or special file,
    // or when a changed entry is missing.
    bool Verify(const QString& folder);

private:
    void CollectManifest(DirectoryTree& tree, const QString& prefix);
    bool VerifyFolder(const QString& folder, const QString& prefix);

    QHash<QString, QString> manifest_digests_;  // relative path -> digest
    QSet<QString> changed_;                     // "name\ndigest" of the entries to install
    QSet<QString> arrived_;
};

}  // namespace velqo
