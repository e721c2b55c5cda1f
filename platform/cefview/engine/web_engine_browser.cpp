#include "platform/cefview/engine/web_engine_browser.h"

#include "platform/cefview/bridge_scripts.h"
#include "platform/cefview/engine/bridge_page.h"
#include "platform/cefview/engine/channel_tick_stopper.h"
#include "platform/cefview/engine/download_tasks.h"

#include <QDebug>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <utility>

namespace velqo {

namespace {

const QString kChannelScript = QStringLiteral("clientBridge.channel");
// What fails again this soon after it was loaded again is left so.
constexpr std::chrono::seconds kLoadAgainWindow{10};
const QString kPageScript = QStringLiteral("clientBridge.page");

QWebEngineScript MainFrameScript(const QString& name, const QString& source, quint32 world)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace

WebEngineBrowser::WebEngineBrowser(QWidget* parent, QObject* bridge)
    : EngineBrowser(parent), view_(new QWebEngineView(parent))
{
    page_ = new BridgePage([this](const QUrl& request) { emit UrlRequested(request); }, view_);
    view_->setPage(page_);
    InstallBridge(bridge);
    ConnectPage();
}

WebEngineBrowser::~WebEngineBrowser()
{
    // The page goes before the channel and the objects it talks to.
    delete view_;
}

void WebEngineBrowser::InstallBridge(QObject* bridge)
{
    channel_ = new QWebChannel(this);
    new ChannelTickStopper(channel_);
    channel_->registerObject(QStringLiteral("clientBridge"), bridge);
    page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);
    InsertBridgeScripts();
}

void WebEngineBrowser::InsertBridgeScripts()
{
    QWebEngineScriptCollection& scripts = page_->scripts();
    for (const QString& name : {kChannelScript, kPageScript}) {
        for (const QWebEngineScript& script : scripts.findScripts(name))
            scripts.remove(script);
    }
    scripts.insert(
        MainFrameScript(kChannelScript, ChannelWorldBridgeScript(), QWebEngineScript::ApplicationWorld));
    scripts.insert(MainFrameScript(kPageScript, PageWorldBridgeScript(), QWebEngineScript::MainWorld));
}

void WebEngineBrowser::ConnectPage()
{
    connect(page_, &QWebEnginePage::loadStarted, this, &EngineBrowser::LoadStarted);
    connect(page_, &QWebEnginePage::loadFinished, this, &EngineBrowser::LoadFinished);
    connect(page_, &QWebEnginePage::loadFinished, this, &WebEngineBrowser::CheckBridgeScripts);
    connect(page_, &QWebEnginePage::urlChanged, this, &EngineBrowser::UrlChanged);
    connect(page_, &QWebEnginePage::loadStarted, this, [this] { under_way_ = page_->lastNavigation(); });
    connect(page_, &QWebEnginePage::loadFinished, this, &WebEngineBrowser::CheckDropped);
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            &WebEngineBrowser::LoadAgainAfterRendererEnded);
    downloads_ = new DownloadTasks(page_, this);
    connect(downloads_, &DownloadTasks::SigBeforeDownloadTask, this, &EngineBrowser::SigBeforeDownloadTask);
    // A navigation that became a download is no page to load again.
    connect(downloads_, &DownloadTasks::SigBeforeDownloadTask, this,
            [this](uint, const QString&, const QString& url) {
                if (QUrl(url) == under_way_)
                    under_way_.clear();
            });
    connect(downloads_, &DownloadTasks::SigDownloadProgress, this, &EngineBrowser::SigDownloadProgress);
    connect(downloads_, &DownloadTasks::SigDownloadTaskEnd, this, &EngineBrowser::SigDownloadTaskEnd);
}

// The pages share one renderer, which can make a page's documents without
// the page's scripts (they were sent before it knew the page, and are not
// sent again for a reload): such a document runs without its bridge, and
// its own script has already found none. The scripts are given again and
// the page loaded again, once, so a page that never gets a bridge is not
// loaded over and over.
void WebEngineBrowser::CheckBridgeScripts(bool ok)
{
    if (!ok)
        return;
    const QUrl shown = page_->url();
    QPointer<WebEngineBrowser> self(this);
    page_->runJavaScript(QStringLiteral("typeof window.clientBridge"), QWebEngineScript::MainWorld,
                         [self, shown](const QVariant& type) {
                             if (!self || self->page_->url() != shown)
                                 return;
                             if (type.toString() != QLatin1String("undefined")) {
                                 self->reloaded_for_.clear();
                                 return;
                             }
                             if (self->reloaded_for_ == shown)
                                 return;
                             self->reloaded_for_ = shown;
                             qWarning("page came without its bridge: loaded again");
                             self->InsertBridgeScripts();
                             self->Reload();
                         });
}

// A navigation that ended with the page still where it was, neither shown
// nor failed (a failed one shows its error page under its own address), and
// not become a download, was dropped: seen when the renderer made for it
// crashed on a busy machine. It is made again.
void WebEngineBrowser::CheckDropped(bool ok)
{
    const QUrl under_way = std::exchange(under_way_, QUrl());
    if (!ok && under_way.isValid() && page_->url() != under_way)
        LoadAgain(under_way, "a navigation was dropped");
}

// A renderer that crashed or was killed leaves its page blank: what was
// being loaded, or else shown, is loaded again in a new renderer.
void WebEngineBrowser::LoadAgainAfterRendererEnded(QWebEnginePage::RenderProcessTerminationStatus status,
                                                   int code)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    qWarning("the page's renderer ended (status %d, code %d)", int(status), code);
    LoadAgain(under_way_.isValid() ? under_way_ : page_->url(), "its renderer ended");
}

// Once: what fails so again soon after is left as it is, not loaded over
// and over.
void WebEngineBrowser::LoadAgain(const QUrl& target, const char* why)
{
    if (!target.isValid())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (target == loaded_again_for_ && now - loaded_again_at_ < kLoadAgainWindow) {
        qWarning("%s again: not loaded again", why);
        return;
    }
    loaded_again_for_ = target;
    loaded_again_at_ = now;
    qWarning("%s: loaded again", why);
    QPointer<WebEngineBrowser> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, target] {
            if (self)
                self->page_->load(target);
        },
        Qt::QueuedConnection);
}

QWidget* WebEngineBrowser::widget() const
{
    return view_;
}

void WebEngineBrowser::Load(const QUrl& url)
{
    page_->load(url);
}

void WebEngineBrowser::Reload()
{
    page_->triggerAction(QWebEnginePage::Reload);
}

QUrl WebEngineBrowser::Url() const
{
    return page_->url();
}

QUrl WebEngineBrowser::LastNavigation() const
{
    return page_->lastNavigation();
}

bool WebEngineBrowser::CanGoBack() const
{
    return page_->history()->canGoBack();
}

bool WebEngineBrowser::CanGoForward() const
{
    return page_->history()->canGoForward();
}

void WebEngineBrowser::AnnounceBridge()
{
    page_->runJavaScript(QStringLiteral("window.clientBridgeAnnounce && window.clientBridgeAnnounce()"),
                         QWebEngineScript::ApplicationWorld);
}

bool WebEngineBrowser::ContinueDownload(uint id, const QString& path)
{
    return downloads_->Continue(id, path);
}

void WebEngineBrowser::CancelDownload(uint id)
{
    downloads_->Cancel(id);
}

}  // namespace velqo
