/*
 * Decides whether a page address is allowed, by file location or by web origin. The Allow methods
 * fill sets of folders, origins and hosts, and Contains tests local files against the folders and
 * other pages against the origins and hosts. Folders that do not exist yet wait in a pending list,
 * which ContainsFile retries through ResolvePending before it compares.
 */
#include "libpagehost/page_rules.h"

#include "libcomms/url_configurator.h"

#include <QDir>
#include <QFileInfo>

namespace velqo {

namespace {

bool IsWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The real path of an existing folder with a trailing "/"; empty otherwise.
QString RealFolder(const QString& folder)
{
    const QFileInfo info(folder);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !info.isDir())
        return QString();
    // The ending slash keeps the prefix test in ContainsFile to whole folder names: /app/html/
    // does not match /app/html2/a.htm.
    return real.endsWith(QLatin1Char('/')) ? real : real + QLatin1Char('/');
}

}  // namespace

bool PageRules::OriginOf(const QUrl& address, Origin& origin)
{
    if (!address.isValid())
        return false;
    origin.scheme = address.scheme().toLower();
    origin.host = address.host().toLower();
    if (!IsWebScheme(origin.scheme) || origin.host.isEmpty())
        return false;
    // Fills in the default port, so an https address without a port and one with 443 compare
    // equal.
    origin.port = address.port(origin.scheme == QLatin1String("https") ? 443 : 80);
    return true;
}

void PageRules::AllowFolder(const QString& folder)
{
    const QString real = RealFolder(folder);
    if (real.isEmpty())
        pending_folders_.append(QDir::cleanPath(folder));
    else if (!folders_.contains(real))
        folders_.append(real);
}

void PageRules::AllowOrigin(const QUrl& address)
{
    Origin origin;
    if (OriginOf(address, origin))
        origins_.insert(origin);
}

void PageRules::AllowHost(const QString& host)
{
    // Unlike an origin, a host is allowed on any port, over http and https alike.
    hosts_.insert(host.toLower());
}

void PageRules::AllowEndpoints(const UrlConfigurator& endpoints)
{
    for (std::size_t k = 0; k < kUrlKeyCount; ++k) {
        const auto key = static_cast<UrlConfigurator::Url>(k);
        // An endpoint with no value yields an invalid address, which AllowOrigin ignores.
        AllowOrigin(QUrl(QString::fromStdString(endpoints.GetUrl(key))));
    }
}

void PageRules::ResolvePending() const
{
    for (auto it = pending_folders_.begin(); it != pending_folders_.end();) {
        const QString real = RealFolder(*it);
        if (real.isEmpty()) {
            ++it;
            continue;
        }
        if (!folders_.contains(real))
            folders_.append(real);
        it = pending_folders_.erase(it);
    }
}

bool PageRules::ContainsFile(const QString& file) const
{
    if (!pending_folders_.isEmpty())
        ResolvePending();
    if (folders_.isEmpty())
        return false;
    // The canonical path resolves links and .. parts, so /app/html/../data/a.htm is compared as
    // /app/data/a.htm. It is empty for a file that does not exist.
    const QString real = QFileInfo(file).canonicalFilePath();
    if (real.isEmpty())
        return false;
    for (const QString& folder : folders_) {
        if (real.startsWith(folder))
            return true;
    }
    return false;
}

bool PageRules::Contains(const QUrl& page) const
{
    if (page.isLocalFile())
        return ContainsFile(page.toLocalFile());
    Origin origin;
    if (!OriginOf(page, origin))
        return false;
    return origins_.contains(origin) || hosts_.contains(origin.host);
}

}  // namespace velqo
