#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace velqo {

class UrlConfigurator;

// One set of places whose pages may use the page bridge:
// - local files below a folder, judged on the file's real path (a link
//   inside the folder leads nowhere else); folders are resolved when they
//   are allowed, or on first use when they do not exist yet;
// - http(s) pages of an origin: scheme, host and port exactly, so an https
//   endpoint never admits an http page of the same host;
// - http(s) pages of a host the program names itself, on any port.
class PageRules {
public:
    void AllowFolder(const QString& folder);
    // Pages of address's scheme, host and port; other schemes are ignored.
    void AllowOrigin(const QUrl& address);
    void AllowHost(const QString& host);
    // The origins of every configured endpoint.
    void AllowEndpoints(const UrlConfigurator& endpoints);

    bool Contains(const QUrl& page) const;

private:
    struct Origin {
        QString scheme;
        QString host;
        int port;
        bool operator==(const Origin& other) const
        {
            return port == other.port && scheme == other.scheme && host == other.host;
        }
    };
    friend uint qHash(const Origin& origin, uint seed)
    {
        return qHash(origin.host, seed) ^ uint(origin.port);
    }

    static bool OriginOf(const QUrl& address, Origin& origin);
    bool ContainsFile(const QString& file) const;
    void ResolvePending() const;

    mutable QStringList folders_;  // real paths, each ending in "/"
    mutable QStringList pending_folders_;
    QSet<Origin> origins_;
    QSet<QString> hosts_;
};

}  // namespace velqo
