#pragma once

#include "platform/cefview/engine_browser.h"

#include <QUrl>
#include <QWebEnginePage>

#include <chrono>

class QWebChannel;
class QWebEngineView;

namespace velqo {

class BridgePage;
class DownloadTasks;

// A view's page in Qt WebEngine: the engine's widget, the page that hands
// request-scheme navigations over, the web channel carrying the bridge
// object in the page's isolated world, the bridge scripts and the page's
// downloads.
class WebEngineBrowser : public EngineBrowser {
    Q_OBJECT
public:
    // The engine's widget is a child of parent; bridge is registered as
    // "clientBridge" and must outlive the page.
    WebEngineBrowser(QWidget* parent, QObject* bridge);
    ~WebEngineBrowser() override;

    QWidget* widget() const override;
    QWebEngineView* view() const { return view_; }

    void Load(const QUrl& url) override;
    void Reload() override;
    QUrl Url() const override;
    QUrl LastNavigation() const override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    void AnnounceBridge() override;
    bool ContinueDownload(uint id, const QString& path) override;
    void CancelDownload(uint id) override;

private:
    void InstallBridge(QObject* bridge);
    void InsertBridgeScripts();
    void ConnectPage();
    void CheckBridgeScripts(bool ok);
    void LoadAgainAfterRendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int code);

    QWebEngineView* view_;
    BridgePage* page_;
    QWebChannel* channel_ = nullptr;
    DownloadTasks* downloads_ = nullptr;
    QUrl reloaded_for_;  // the page last loaded again for its missing bridge
    QUrl under_way_;     // a navigation started and not yet shown
    QUrl renderer_reload_for_;
    std::chrono::steady_clock::time_point renderer_reload_at_;
};

}  // namespace velqo
