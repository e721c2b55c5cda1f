/*
 * Moves the updater's own files aside by index. A rename keeps the file's data in place, so the
 * running process goes on using it while the name becomes free for a new copy.
 */
#include "update/rename_to_old.h"

#include "libbedrock/program_names.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace velqo {

const QStringList& UpdaterOwnFiles()
{
    // The Qt libraries and the C++ runtime come from the system here, not
    // from the program folder.
    static const QStringList files{QLatin1String(program_names::kUpdater), QStringLiteral("libbedrock.so"),
                                   QStringLiteral("libuiparts.so")};
    return files;
}

bool RenameToOld(const QString& folder, int index)
{
    const QStringList& files = UpdaterOwnFiles();
    bool renamed = false;
    // Index 1 turns "libbedrock.so" into "libbedrock.so.old"; index 3 is past the three names and
    // fails.
    if (index >= 0 && index < files.size()) {
        const QString path = folder + QLatin1Char('/') + files.at(index);
        const QString old = path + QStringLiteral(".old");
        const QFileInfo earlier(old);
        // isFile follows links, so a dangling link is caught only by isSymLink.
        if (earlier.isFile() || earlier.isSymLink())
            QFile::remove(old);
        renamed = std::rename(QFile::encodeName(path).constData(), QFile::encodeName(old).constData()) == 0;
    }
    if (!renamed)
        qDebug() << "Rename failed.";
    return renamed;
}

}  // namespace velqo
