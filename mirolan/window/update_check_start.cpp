/*
 * Checks that the updater is present and can be run, then launches it and returns the result of
 * that start.
 */
#include "mirolan/window/update_check_start.h"

#include "libbedrock/detached_start.h"
#include "libbedrock/program_names.h"

#include <QDir>
#include <QFileInfo>

namespace velqo {

bool StartUpdateCheck(const QString& program_folder)
{
    const QString updater = program_folder + QLatin1Char('/') + QLatin1String(program_names::kUpdater);
    const QFileInfo file(updater);
    // A folder of the same name fails here too.
    if (!file.isFile() || !file.isExecutable())
        return false;
    return StartDetached(updater, {QStringLiteral("-update")}, QDir::currentPath());
}

}  // namespace velqo
