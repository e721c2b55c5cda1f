/*
 * Compares an unpacked folder tree with the list of changed files by path and MD5 digest. The
 * constructor turns the list into a hash, then Verify walks the tree recursively and collects the
 * paths that match. A tree passes when no entry is refused and as many paths matched as are
 * listed.
 */
#include "update/update_verifier.h"

#include "libbedrock/md5_file_digest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velqo {

UpdateVerifier::UpdateVerifier(const std::vector<ChangedFile>& changed)
{
    for (const ChangedFile& entry : changed) {
        const QString path = QString::fromStdWString(entry.path);
        const QString digest = QString::fromStdWString(entry.file.digests);
        const auto listed = changed_.constFind(path);
        if (listed != changed_.constEnd() && *listed != digest)
            ambiguous_ = true;
        // A path repeated with the same digest stays one key, so the size of changed_ counts
        // distinct paths.
        changed_.insert(path, digest);
    }
}

bool UpdateVerifier::Verify(const QString& folder)
{
    arrived_.clear();
    if (ambiguous_ || !VerifyFolder(folder, QString()))
        return false;
    // Whatever is in arrived_ was found in changed_, so equal sizes mean equal sets: three listed
    // and two unpacked gives 2 against 3 and fails.
    return arrived_.size() == changed_.size();
}

bool UpdateVerifier::VerifyFolder(const QString& folder, const QString& prefix)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString relative = prefix + entry.fileName();
        // Tested before isDir, which follows links and would let the walk leave the folder.
        if (entry.isSymLink())
            return false;
        if (entry.isDir()) {
            if (!VerifyFolder(entry.absoluteFilePath(), relative + QLatin1Char('/')))
                return false;
            continue;
        }
        if (!entry.isFile())
            return false;
        const auto listed = changed_.constFind(relative);
        if (listed == changed_.constEnd() || !IsWellFormedDigest(listed->toStdWString()))
            return false;
        const QString digest = QString::fromStdString(
            Md5FileDigest().FileDigest(QFile::encodeName(entry.absoluteFilePath()).toStdString()));
        if (digest != *listed)
            return false;
        arrived_.insert(relative);
    }
    return true;
}

}  // namespace velqo
