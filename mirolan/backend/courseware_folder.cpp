/*
 * Turns courseware ids and image names into local paths and creates the folders they need.
 * PageImagePath checks both names before CoursewareFolder touches the disk. CoursewareFolder
 * checks nothing itself, so its callers must have passed the id through IsSafePathPart first.
 */
#include "mirolan/backend/courseware_folder.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/safe_name.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace velqo {

bool EnsureDirectory(const QString& folder)
{
    // isDir follows links, so a link to a directory counts as present.
    if (QFileInfo(folder).isDir())
        return true;
    const bool made = QDir().mkpath(folder);
    qDebug() << "EnsureDirectory" << folder << made;
    return made;
}

QString CoursewareFolder(const QString& id)
{
    const QString folder = QStringLiteral("%1/%2").arg(DirectoryManagerImpl().GetCoursewareDirPath(), id);
    EnsureDirectory(folder);
    return folder;
}

bool IsSafePathPart(const std::string& part)
{
    return IsSafeName(QString::fromStdString(part));
}

QString PageImagePath(const std::string& courseware_uuid, const std::string& image_name)
{
    if (!IsSafePathPart(courseware_uuid) || !IsSafePathPart(image_name))
        return QString();
    const QString folder = CoursewareFolder(QString::fromStdString(courseware_uuid));
    return QFileInfo(QStringLiteral("%1/%2").arg(folder, QString::fromStdString(image_name)))
        .absoluteFilePath();
}

}  // namespace velqo
