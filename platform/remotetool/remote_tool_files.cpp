/*
 * Joins the program folder with fixed relative names; cleanPath drops a doubled slash, so
 * "/opt/app/" gives "/opt/app/tool/account".
 */
#include "platform/remotetool/remote_tool_files.h"

#include "libbedrock/program_names.h"

#include <QDir>

namespace velqo {

QString RemoteToolPath(const QString& program_folder)
{
    return QDir::cleanPath(program_folder + QLatin1Char('/') + QLatin1String(program_names::kRemoteTool));
}

QString RemoteToolAccountPath(const QString& program_folder)
{
    return QDir::cleanPath(program_folder + QStringLiteral("/tool/account"));
}

}  // namespace velqo
