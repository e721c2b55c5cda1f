/*
 * Decides whether a name can serve as a single path component and rewrites one that cannot. Both
 * functions share one test for forbidden characters, so they cannot disagree about it.
 */
#include "libbedrock/safe_name.h"

namespace velqo {

namespace {

bool IsForbiddenChar(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0) || c == QLatin1Char(':');
}

}  // namespace

bool IsSafeName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name) {
        if (IsForbiddenChar(c))
            return false;
    }
    return true;
}

QString MakeSafeName(const QString& name)
{
    if (IsSafeName(name))
        return name;
    QString safe;
    safe.reserve(name.size());
    for (QChar c : name)
        safe.append(IsForbiddenChar(c) ? QLatin1Char('_') : c);
    // "a/../b" is "a_.._b" by now and becomes "a____b" here.
    safe.replace(QLatin1String(".."), QLatin1String("__"));
    if (safe.isEmpty() || safe == QLatin1String("."))
        safe = QStringLiteral("_");
    return safe;
}

}  // namespace velqo
