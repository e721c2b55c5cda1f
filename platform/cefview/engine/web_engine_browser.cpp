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

namespace velqo {

namespace {

const QString kChannelScript = QStringLiteral("clientBridge.channel");
const QString kPageScript = QStringLiteral("clientBridge.page");
// A renderer that ends again this soon after the page was loaded again for
// the same reason is left so.
constexpr std::chrono::seconds kRendererReloadWindow{10};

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
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            under_way_.clear();
    });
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

// A renderer that crashed or was killed leaves its page blank: what was
// being loaded, or else shown, is loaded again in a new renderer.
void WebEngineBrowser::LoadAgainAfterRendererEnded(QWebEnginePage::RenderProcessTerminationStatus status,
                                                   int code)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    const QUrl target = under_way_.isValid() ? under_way_ : page_->url();
    if (!target.isValid())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (target == renderer_reload_for_ && now - renderer_reload_at_ < kRendererReloadWindow) {
        qWarning("the page's renderer ended again (status %d, code %d): not loaded again", int(status), code);
        return;
    }
    renderer_reload_for_ = target;
    renderer_reload_at_ = now;
    qWarning("the page's renderer ended (status %d, code %d): loaded again", int(status), code);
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
