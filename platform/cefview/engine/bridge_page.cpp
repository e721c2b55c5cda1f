#include "platform/cefview/engine/bridge_page.h"

#include <QMetaObject>
#include <QWebEngineSettings>

#include <QStringList>

#include <utility>

namespace velqo {

BridgePage::BridgePage(UrlRequestHandler on_url_request, QObject* parent)
    : QWebEnginePage(parent), on_url_request_(std::move(on_url_request))
{
    // Unknown schemes reach acceptNavigationRequest only with this policy;
    // there every scheme but the request scheme and the web's own is refused.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
}

bool BridgePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    static const QStringList web_schemes = {"http", "https", "file", "data", "about", "blob", "qrc"};
    if (web_schemes.contains(url.scheme())) {
        const bool accepted = QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        if (accepted && isMainFrame)
            last_navigation_ = url;
        return accepted;
    }
    if (url.scheme() != QLatin1String(kRequestScheme))
        return false;
    if (isMainFrame) {
        // Later, so a modal answer never runs inside the navigation check.
        QMetaObject::invokeMethod(
            this, [this, url] { on_url_request_(url); }, Qt::QueuedConnection);
    }
    return false;
}

}  // namespace velqo
