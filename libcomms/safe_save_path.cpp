/*
 * Accepts a path only if each "/"-separated part passes IsSafeName.
 */
#include "libcomms/safe_save_path.h"

#include "libbedrock/safe_name.h"

#include <QStringList>

namespace velqo {

bool IsSafeSavePath(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    // "/a/b" splits into "", "a", "b"; the empty first part must go.
    if (path.startsWith(QLatin1Char('/')))
        parts.removeFirst();
    if (parts.isEmpty())
        return false;
    for (const QString& part : parts) {
        if (!IsSafeName(part))
            return false;
    }
    return true;
}

}  // namespace velqo
