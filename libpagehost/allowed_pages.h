#pragma once

#include <QString>
#include <QUrl>

namespace velqo {

// The pages that may use the page bridge (see PageRules): local files below
// the program folder's "html" folder, and http(s) pages of exactly the
// scheme, host and port of an endpoint configured in "mirolan.cfg" (read
// through libcomms' endpoint table, the one reader of that file). The
// program may name more folders and hosts; nothing is ever removed.
class AllowedPages {
public:
    static bool Contains(const QUrl& page);

    static void AllowFolder(const QString& folder);
    static void AllowHost(const QString& host);

    // Only local files below the program folder's "html" folder.
    static bool IsProgramPage(const QUrl& page);
};

}  // namespace velqo
