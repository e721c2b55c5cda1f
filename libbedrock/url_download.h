#pragma once

#include "platform/urlmon/bind_status_callback.h"

#include <QString>

namespace velqo {

// Downloads url to path and blocks the calling thread (which needs no event
// loop of its own) until it ends. Redirects are followed unless they lead
// from https to http. The target is replaced only by a complete download
// answered with a 2xx status. Progress goes to callback when given, on the
// calling thread; a failure code from it cancels the download.
bool DownloadUrlToFile(const QString& url, const QString& path, IBindStatusCallback* callback,
                       int idle_timeout_ms = 30000);

}  // namespace velqo
