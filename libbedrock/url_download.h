#pragma once

#include "libbedrock/reply_watch.h"
#include "platform/urlmon/bind_status_callback.h"

#include <QString>

#include <functional>

namespace velqo {

struct UrlDownloadLimits {
    // Without any data for this long the download fails.
    int idle_timeout_ms = 30000;
    // In all, two minutes plus a second for every 4 KiB received: generous
    // for any real line, yet a trickling server cannot hold the updater.
    TransferDeadline deadline{120000, 4096};
    // Polled while the download runs; true ends it at once, also when the
    // server sends nothing (the progress callback is then never called).
    std::function<bool()> cancelled;
};

// Downloads url to path and blocks the calling thread (which needs no event
// loop of its own) until it ends. Redirects are followed unless they lead
// from https to http. The body is written to a temporary file as it arrives,
// and the target is replaced only by a complete download answered with a 2xx
// status. Progress goes to callback when given, on the calling thread; a
// failure code from it cancels the download.
bool DownloadUrlToFile(const QString& url, const QString& path, IBindStatusCallback* callback,
                       const UrlDownloadLimits& limits = UrlDownloadLimits());

}  // namespace velqo
