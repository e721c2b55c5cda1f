#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <functional>

namespace velqo {

// The page of a view. A main-frame navigation to a URL of the scheme
// "client" (a link, a form or window.location) is not navigated: it is the
// page's URL request to the program and goes to the handler instead.
// Other schemes outside the web's own are refused (nothing is handed to
// outside programs).
class BridgePage : public QWebEnginePage {
    Q_OBJECT
public:
    using UrlRequestHandler = std::function<void(const QUrl& url)>;

    BridgePage(UrlRequestHandler on_url_request, QObject* parent);

    static constexpr const char* kRequestScheme = "client";

    // The target of the latest main-frame navigation let through.
    const QUrl& lastNavigation() const { return last_navigation_; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    UrlRequestHandler on_url_request_;
    QUrl last_navigation_;
};

}  // namespace velqo
