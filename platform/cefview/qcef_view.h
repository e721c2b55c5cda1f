#pragma once

#include "platform/cefview/qcef_event.h"
#include "platform/cefview/qcef_query.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QWidget>

#include <functional>

class QWebEngineView;

namespace velqo {

class BridgeEndpoint;
class EngineBrowser;
class PageChannel;

// A widget showing one web page, with the bridge between page script and
// program. Every main frame gets window.clientBridge at document creation:
//   invokeMethod(name, ...args)   -> onInvokeMethodNotify
//   query(text)                   -> onQCefQueryRequest, a promise answered
//                                    through responseQCefQuery
//   addEventListener(name, fn) / removeEventListener(name, fn)
//                                 <- broadcastEvent; fn gets the event's
//                                    properties as one object
// A navigation to a "client:" URL is the page's URL request
// (onQCefUrlRequest). Requests, queries and events pass only while the main
// frame shows a page the bridge filter lets through; queries and URL
// requests are handled one at a time. All virtuals run on the
// user-interface thread. The web engine is loaded when the first view is
// made; where it cannot be, the view stays empty and the log says why.
class QCefView : public QWidget {
    Q_OBJECT
public:
    // Creates the browser child widget and loads url (nothing when empty).
    explicit QCefView(const QString& url, QWidget* parent = nullptr);
    ~QCefView() override;

    void navigateToUrl(const QString& url);
    void browserReload();
    QString getUrl() const;

    // Delivers the event's properties to the page's listeners of name;
    // false when the page may not use the bridge.
    bool broadcastEvent(const QString& name, const QCefEvent& event);
    // Sends the answer set on query back to the page's promise.
    bool responseQCefQuery(const QCefQuery& query);

    void CancelDownloadTask(uint id);
    // Lets the announced download id write into the file path.
    virtual void ContinueDownloadTask(uint id, const QString& path);

    // Decides by the main frame's URL which pages may use the bridge; by
    // default only local files may. Asked once per document (its URL).
    using BridgeFilter = std::function<bool(const QUrl& page)>;
    void setBridgeFilter(BridgeFilter filter);
    // Turns the file name a page suggests for a download into the name
    // SigBeforeDownloadTask announces; by default the name is kept.
    using DownloadNameFilter = std::function<QString(const QString& suggested)>;
    void setDownloadNameFilter(DownloadNameFilter filter);

    // The engine's widget (null without the engine). Defined in the engine's
    // library: a caller links platform_cefview_engine.
    QWebEngineView* browserWidget() const;

    // Runs once, before the first view of the process loads the web engine.
    // Set before the first view.
    static void SetEngineSetup(std::function<void()> setup);
    // Where the engine's profile keeps its storage and cache (below folder);
    // the engine's own places when not set. Set before the first view.
    static void SetEngineDataFolder(const QString& folder);

signals:
    void SigBeforeDownloadTask(uint task_id, QString suggest_name, QString url);
    void SigDownloadProgress(QString file_path, qlonglong total_bytes, qlonglong complete_bytes,
                             int complete_percent, qlonglong current_speed, uint id);
    void SigDownloadTaskEnd(uint task_id);
    // A load of the main frame ended, after onLoadEnd or onLoadError.
    void SigLoadFinished(bool ok);

protected:
    virtual void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    virtual void onLoadStart();
    // The status code is not known to the engine's widget API: always 0.
    virtual void onLoadEnd(int httpStatusCode);
    virtual void onLoadError(int errorCode, const QString& errorMsg, const QString& failedUrl);
    virtual void onQCefUrlRequest(const QString& url);
    virtual void onQCefQueryRequest(const QCefQuery& query);
    virtual void onInvokeMethodNotify(int browserId, int frameId, const QString& method,
                                      const QVariantList& arguments);

private:
    static void SetUpEngineOnce();
    void InstallBridge();
    void ConnectPage();
    void OnLoadStarted();
    void OnBeforeDownloadTask(uint id, const QString& suggested, const QString& url);
    // The filter's decision for the document shown, made when its URL
    // first appears.
    bool BridgeAllowed();
    void DecideBridge(const QUrl& page);
    void OnPageInvoke(const QString& method, const QVariantList& args);
    void OnPageQuery(int id, const QString& request);
    void OnPageUrlRequest(const QUrl& url);
    // Runs the page's requests one after the other, never one inside another.
    void RunInTurn(std::function<void()> request);
    void OnLoadFinished(bool ok);

    EngineBrowser* browser_ = nullptr;
    BridgeEndpoint* endpoint_ = nullptr;
    PageChannel* page_channel_ = nullptr;
    BridgeFilter bridge_filter_;
    DownloadNameFilter download_name_filter_;
    QUrl decided_url_;
    bool bridge_allowed_ = false;
    bool decided_ = false;
    int browser_id_;
    QList<std::function<void()>> in_turn_;
    bool in_turn_running_ = false;
};

}  // namespace velqo
