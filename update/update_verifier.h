#pragma once

#include "libbedrock/update_manifest.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace velqo {

// Checks an unpacked update before it is installed: every file is one of the
// changed manifest entries at that very path, with that entry's digest, and
// every changed entry arrived.
class UpdateVerifier {
public:
    explicit UpdateVerifier(const std::vector<ChangedFile>& changed);

    // False at the first file that does not fit, at a link or special file,
    // when a changed entry is missing, or when the manifest lists one path
    // twice with different digests.
    bool Verify(const QString& folder);

private:
    bool VerifyFolder(const QString& folder, const QString& prefix);

    QHash<QString, QString> changed_;  // relative path -> digest
    bool ambiguous_ = false;
    QSet<QString> arrived_;
};

}  // namespace velqo
