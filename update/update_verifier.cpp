#include "update/update_verifier.h"

#include "libbedrock/md5_file_digest.h"
#include "libbedrock/update_manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velqo {

namespace {

QString Key(const QString& name, const QString& digest)
{
    return name + QLatin1Char('\n') + digest;
}

}  // namespace

UpdateVerifier::UpdateVerifier(DirectoryTree& manifest, const std::vector<FileProperties>& changed)
{
    // The manifest's top folder stands for the program folder itself.
    CollectManifest(manifest, QString());
    for (const FileProperties& file : changed)
        changed_.insert(Key(QString::fromStdWString(file.file_name), QString::fromStdWString(file.digests)));
}

void UpdateVerifier::CollectManifest(DirectoryTree& tree, const QString& prefix)
{
    for (const FileProperties& file : tree.GetFilePropertielist())
        manifest_digests_.insert(prefix + QString::fromStdWString(file.file_name),
                                 QString::fromStdWString(file.digests));
    for (tree.directory_first(); !tree.directory_is_done(); tree.directory_next()) {
        DirectoryTree& child = tree.directory_current_item();
        CollectManifest(child, prefix + QString::fromStdWString(child.GetDirectoryName()) + QLatin1Char('/'));
    }
}

bool UpdateVerifier::Verify(const QString& folder)
{
    arrived_.clear();
    return VerifyFolder(folder, QString()) && arrived_ == changed_;
}

bool UpdateVerifier::VerifyFolder(const QString& folder, const QString& prefix)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString relative = prefix + entry.fileName();
        if (entry.isSymLink())
            return false;
        if (entry.isDir()) {
            if (!VerifyFolder(entry.absoluteFilePath(), relative + QLatin1Char('/')))
                return false;
            continue;
        }
        if (!entry.isFile())
            return false;
        const auto listed = manifest_digests_.constFind(relative);
        if (listed == manifest_digests_.constEnd() || !IsWellFormedDigest(listed->toStdWString()))
            return false;
        const QString digest = QString::fromStdString(
            Md5FileDigest().FileDigest(QFile::encodeName(entry.absoluteFilePath()).toStdString()));
        const QString key = Key(entry.fileName(), digest);
        if (digest != *listed || !changed_.contains(key))
            return false;
        arrived_.insert(key);
    }
    return true;
}

}  // namespace velqo
