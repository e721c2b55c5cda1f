// The entry points of the web engine's library (EngineLibrary loads it).
#include "platform/cefview/engine/web_engine_browser.h"
#include "platform/cefview/engine_library.h"
#include "platform/cefview/qcef_view.h"

#include <QOpenGLContext>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtWebEngine/qtwebengineglobal.h>

#include <type_traits>

extern "C" {

Q_DECL_EXPORT void velqo_engine_start(const QString& data_folder)
{
    // The engine hands its frames to the windows through an OpenGL context
    // shared with theirs. A program that asked for sharing before its
    // application object has it; for the others it is made now, with the
    // first page rather than at start-up.
    if (!QOpenGLContext::globalShareContext())
        QtWebEngine::initialize();
    if (data_folder.isEmpty())
        return;
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    profile->setPersistentStoragePath(data_folder + QStringLiteral("/storage"));
    profile->setCachePath(data_folder + QStringLiteral("/cache"));
}

Q_DECL_EXPORT velqo::EngineBrowser* velqo_engine_create_browser(QWidget* parent, QObject* bridge)
{
    return new velqo::WebEngineBrowser(parent, bridge);
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&velqo_engine_start), velqo::EngineLibrary::StartFunction>);
static_assert(
    std::is_same_v<decltype(&velqo_engine_create_browser), velqo::EngineLibrary::CreateBrowserFunction>);

namespace velqo {

QWebEngineView* QCefView::browserWidget() const
{
    return qobject_cast<QWebEngineView*>(browser_ ? browser_->widget() : nullptr);
}

}  // namespace velqo
