#pragma once

#include <QUrl>

namespace velqo {

// Net error numbers a failed load is reported with (the browser engine's
// own numbering). The widget API of the engine gives no reason for a
// failure, so the reason is worked out from the URL where that can be done.
enum LoadErrorCode {
    kLoadFailed = -2,
    kLoadFileNotFound = -6,
    kLoadAccessDenied = -10,
    kLoadInvalidUrl = -300,
    kLoadUnknownScheme = -301,
};

LoadErrorCode ClassifyLoadError(const QUrl& url);

}  // namespace velqo
