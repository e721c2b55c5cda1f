/*
 * Hosts one engine page in a widget and stands between that page and the program's handlers. The
 * constructor builds the bridge objects, has the engine library make the browser around them, and
 * wires its signals to the load, download and request methods. Calls from the page arrive through
 * the endpoint or as URL requests and pass BridgeAllowed before a handler sees them; queries and
 * URL requests then queue in RunInTurn. Without an engine browser_ stays null, and navigation,
 * reload and download calls do nothing.
 */
#include "platform/cefview/qcef_view.h"

#include "libbedrock/log_mask.h"
#include "platform/cefview/bridge_endpoint.h"
#include "platform/cefview/engine_browser.h"
#include "platform/cefview/engine_library.h"
#include "platform/cefview/load_error_code.h"
#include "platform/cefview/page_channel.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>

#include <utility>

namespace velqo {

namespace {

// A static inside the function is built on first use, so a setup can be stored before this file's
// own globals would be ready.
std::function<void()>& EngineSetup()
{
    static std::function<void()> setup;
    return setup;
}

// Ids start at 1 and are not reused while the program runs.
int NextBrowserId()
{
    static int last = 0;
    return ++last;
}

}  // namespace

QCefView::QCefView(const QString& url, QWidget* parent)
    : QWidget(parent),
      bridge_filter_([](const QUrl& page) { return page.isLocalFile(); }),
      browser_id_(NextBrowserId())
{
    // The setup has to run before CreateBrowser, which loads the engine library on first use.
    SetUpEngineOnce();
    // CreateBrowser registers page_channel_ with the page, so the channel must exist by then.
    InstallBridge();
    browser_ = EngineLibrary::CreateBrowser(this, page_channel_);
    if (!browser_)
        return;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_->widget());
    // Connected before the first navigation, so that no signal of that load is missed.
    ConnectPage();
    if (!url.isEmpty())
        navigateToUrl(url);
}

void QCefView::SetEngineSetup(std::function<void()> setup)
{
    EngineSetup() = std::move(setup);
}

void QCefView::SetEngineDataFolder(const QString& folder)
{
    EngineLibrary::SetDataFolder(folder);
}

void QCefView::SetUpEngineOnce()
{
    // Taken out before it runs: it runs once whatever it does.
    const std::function<void()> setup = std::exchange(EngineSetup(), nullptr);
    // A view made by the setup itself finds the stored function already gone, so the setup does
    // not start again inside itself.
    if (setup)
        setup();
}

QCefView::~QCefView()
{
    // The page goes before the channel and the objects it talks to.
    delete browser_;
}

void QCefView::InstallBridge()
{
    endpoint_ = new BridgeEndpoint(
        [this](const QString& method, const QVariantList& args) { OnPageInvoke(method, args); },
        [this](int id, const QString& request) { OnPageQuery(id, request); },
        [this] { return BridgeAllowed(); }, this);
    page_channel_ = new PageChannel(endpoint_, this);
}

void QCefView::ConnectPage()
{
    connect(browser_, &EngineBrowser::LoadStarted, this, &QCefView::OnLoadStarted);
    connect(browser_, &EngineBrowser::LoadFinished, this, &QCefView::OnLoadFinished);
    connect(browser_, &EngineBrowser::UrlChanged, this, &QCefView::DecideBridge);
    connect(browser_, &EngineBrowser::UrlRequested, this, &QCefView::OnPageUrlRequest);
    connect(browser_, &EngineBrowser::SigBeforeDownloadTask, this, &QCefView::OnBeforeDownloadTask);
    connect(browser_, &EngineBrowser::SigDownloadProgress, this, &QCefView::SigDownloadProgress);
    connect(browser_, &EngineBrowser::SigDownloadTaskEnd, this, &QCefView::SigDownloadTaskEnd);
}

void QCefView::OnLoadStarted()
{
    endpoint_->ResetDocument();
    onLoadStart();
    onLoadingStateChanged(true, browser_->CanGoBack(), browser_->CanGoForward());
}

void QCefView::OnBeforeDownloadTask(uint id, const QString& suggested, const QString& url)
{
    // Emitted inside the engine's own announcement. A receiver must continue or cancel the task
    // before it returns, because an unanswered task is cancelled; a queued connection would answer
    // too late.
    emit SigBeforeDownloadTask(id, download_name_filter_ ? download_name_filter_(suggested) : suggested, url);
}

void QCefView::OnLoadFinished(bool ok)
{
    // Asks the filter again even when the URL is unchanged, as after a reload, so the announcement
    // that follows meets a fresh decision.
    DecideBridge(browser_->Url());
    browser_->AnnounceBridge();
    onLoadingStateChanged(false, browser_->CanGoBack(), browser_->CanGoForward());
    if (ok) {
        onLoadEnd(0);
    } else {
        // A navigation that left the shown page in place (it became a
        // download, or was stopped) is aborted, not failed: a failed one
        // shows its error page under its own URL.
        const QUrl failed = browser_->LastNavigation();
        // With page A shown and a link B that turns into a download, Url() is A and
        // LastNavigation() is B: no onLoadError, though SigLoadFinished(false) still goes out.
        if (browser_->Url() == failed)
            onLoadError(ClassifyLoadError(failed), QStringLiteral("load failed"), failed.toString());
        else
            qDebug().noquote() << "page load stopped short:" << LogMask::Masked(failed.toString())
                               << "not shown, the page stays" << LogMask::Masked(getUrl());
    }
    emit SigLoadFinished(ok);
}

void QCefView::navigateToUrl(const QString& url)
{
    if (browser_)
        browser_->Load(QUrl(url));
}

void QCefView::browserReload()
{
    if (browser_)
        browser_->Reload();
}

QString QCefView::getUrl() const
{
    return browser_ ? browser_->Url().toString() : QString();
}

// True means the event was handed to the endpoint, not that the page has handled it.
bool QCefView::broadcastEvent(const QString& name, const QCefEvent& event)
{
    if (!BridgeAllowed())
        return false;
    endpoint_->SendEvent(name, event.properties());
    return true;
}

bool QCefView::responseQCefQuery(const QCefQuery& query)
{
    // The cast loses nothing for queries that came from a page, since OnPageQuery made their ids
    // from an int.
    endpoint_->SendAnswer(static_cast<int>(query.id()), query.result(), query.response(), query.error());
    return true;
}

void QCefView::CancelDownloadTask(uint id)
{
    if (browser_)
        browser_->CancelDownload(id);
}

void QCefView::ContinueDownloadTask(uint id, const QString& path)
{
    if (browser_)
        browser_->ContinueDownload(id, path);
}

void QCefView::setBridgeFilter(BridgeFilter filter)
{
    bridge_filter_ = std::move(filter);
    // Drops the decision made by the old filter; the next BridgeAllowed asks the new one about the
    // page already shown.
    decided_ = false;
}

void QCefView::setDownloadNameFilter(DownloadNameFilter filter)
{
    download_name_filter_ = std::move(filter);
}

void QCefView::DecideBridge(const QUrl& page)
{
    decided_url_ = page;
    // Calling an empty std::function would throw, so having no filter counts as a refusal.
    bridge_allowed_ = bridge_filter_ && bridge_filter_(page);
    decided_ = true;
}

bool QCefView::BridgeAllowed()
{
    // The URL is compared, not judged again: a document keeps its decision,
    // and a page whose URL moved on is judged anew before it gets anything.
    const QUrl shown = browser_ ? browser_->Url() : QUrl();
    // If a.html was decided and the view now shows b.html, a call arriving before UrlChanged still
    // gets b.html judged first, not a.html's answer.
    if (!decided_ || shown != decided_url_)
        DecideBridge(shown);
    return bridge_allowed_;
}

void QCefView::OnPageInvoke(const QString& method, const QVariantList& args)
{
    if (!BridgeAllowed()) {
        qDebug().noquote() << "page call refused from" << LogMask::Masked(getUrl());
        return;
    }
    // Unlike queries and URL requests, this runs at once, even while another handler is still
    // busy.
    onInvokeMethodNotify(browser_id_, 0, method, args);
}

void QCefView::OnPageQuery(int id, const QString& request)
{
    if (!BridgeAllowed()) {
        qDebug().noquote() << "page query refused from" << LogMask::Masked(getUrl());
        // A refused query is still answered, as a failure with error -1, so that the page is not
        // left waiting.
        endpoint_->SendAnswer(id, false, QString(), -1);
        return;
    }
    // Captures the id and text by value, because the request may run long after this call has
    // returned.
    RunInTurn([this, id, request] { onQCefQueryRequest(QCefQuery(request, id)); });
}

void QCefView::OnPageUrlRequest(const QUrl& url)
{
    if (!BridgeAllowed()) {
        qDebug().noquote() << "page URL request refused from" << LogMask::Masked(getUrl());
        return;
    }
    RunInTurn([this, url] { onQCefUrlRequest(url.toString()); });
}

void QCefView::RunInTurn(std::function<void()> request)
{
    // A handler may sit in a modal box; what the page asks meanwhile waits
    // for it instead of opening box upon box on an ever deeper stack.
    in_turn_.append(std::move(request));
    // A request made while a handler runs is only queued here; the loop further up the stack takes
    // it once that handler returns.
    if (in_turn_running_)
        return;
    in_turn_running_ = true;
    // A handler may delete this view, so the pointer is tested before each access to a member.
    const QPointer<QCefView> alive(this);
    // takeFirst removes the request before it runs, so requests appended meanwhile do not disturb
    // it and keep their order.
    while (alive && !in_turn_.isEmpty())
        in_turn_.takeFirst()();
    // After deletion the flag no longer exists and must not be written.
    if (alive)
        in_turn_running_ = false;
}

void QCefView::onLoadingStateChanged(bool, bool, bool) {}

void QCefView::onLoadStart() {}

void QCefView::onLoadEnd(int) {}

void QCefView::onLoadError(int, const QString&, const QString&) {}

void QCefView::onQCefUrlRequest(const QString&) {}

// Answers nothing by itself: a query stays open until responseQCefQuery is called with its id.
void QCefView::onQCefQueryRequest(const QCefQuery&) {}

void QCefView::onInvokeMethodNotify(int, int, const QString&, const QVariantList&) {}

}  // namespace velqo
