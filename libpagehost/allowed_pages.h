#pragma once

#include <QString>
#include <QUrl>

namespace velqo {

// The pages that may use the page bridge: local files below the program
// folder's "html" folder, and http(s) pages on the hosts of the endpoints
// configured in "/mirolan.cfg" (group "application.api", unscrambled when
// "application.encrypt" says so). The program may name more folders and
// hosts; nothing is ever removed.
class AllowedPages {
public:
    static bool Contains(const QUrl& page);

    static void AllowFolder(const QString& folder);
    static void AllowHost(const QString& host);
};

}  // namespace velqo
