/*
 * Turns the command line into one process-wide set of switches. Each GetUpdateFlags call parses
 * the arguments again into the same static object, so callers share one record and may keep the
 * reference.
 */
#include "update/update_flags.h"

#include <QCoreApplication>

namespace velqo {

void ParseUpdateFlags(const QStringList& arguments, UpdateFlags& flags)
{
    if (arguments.size() <= 1)
        return;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-update"))
            flags.update = true;
        else if (argument == QLatin1String("-silent"))
            flags.silent = true;
        else if (argument == QLatin1String("-startup"))
            flags.startup = true;
    }
}

UpdateFlags& GetUpdateFlags()
{
    static UpdateFlags flags;
    ParseUpdateFlags(QCoreApplication::arguments(), flags);
    return flags;
}

}  // namespace velqo
