/*
 * Gives each thread its own temporary office profile, created on first request and reused until
 * discarded or the thread ends, when QTemporaryDir deletes the folder.
 */
#include "platform/officeauto/office_profile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace velqo {

namespace {

thread_local std::unique_ptr<QTemporaryDir> profile;

}  // namespace

QString OfficeProfile::ThreadProfileUrl()
{
    // A profile folder that has vanished from disk meanwhile is replaced too, so the returned URL
    // names an existing folder.
    if (!profile || !profile->isValid() || !QDir(profile->path()).exists()) {
        const QString pattern = PrivateFolderTemplate(QStringLiteral("office-profile"));
        if (pattern.isEmpty())
            return QString();
        profile = std::make_unique<QTemporaryDir>(pattern);
        if (!profile->isValid()) {
            profile.reset();
            return QString();
        }
    }
    return QUrl::fromLocalFile(profile->path()).toString(QUrl::FullyEncoded);
}

void OfficeProfile::DiscardThreadProfile()
{
    profile.reset();
}

QString PrivateFolderTemplate(const QString& prefix)
{
    const QString root = QDir::tempPath();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return QString();
    // QTemporaryDir replaces the XXXXXX with random characters, so folders with the same prefix do
    // not collide.
    return root + QLatin1Char('/') + prefix + QStringLiteral("-XXXXXX");
}

}  // namespace velqo
