/*
 * Works out a net error number from the URL alone, testing validity first, then the file behind a
 * local URL, then the scheme.
 */
#include "platform/cefview/load_error_code.h"

#include <QFileInfo>

namespace velqo {

LoadErrorCode ClassifyLoadError(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return kLoadInvalidUrl;
    if (url.isLocalFile()) {
        const QFileInfo file(url.toLocalFile());
        // Existence comes first because a missing file is not readable either and would otherwise
        // count as access denied.
        if (!file.exists())
            return kLoadFileNotFound;
        if (!file.isReadable())
            return kLoadAccessDenied;
        return kLoadFailed;
    }
    const QString scheme = url.scheme();
    const bool known = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                       scheme == QLatin1String("data") || scheme == QLatin1String("about") ||
                       scheme == QLatin1String("qrc");
    return known ? kLoadFailed : kLoadUnknownScheme;
}

}  // namespace velqo
