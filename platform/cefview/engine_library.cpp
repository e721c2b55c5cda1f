#include "platform/cefview/engine_library.h"

#include "libbedrock/on_demand_library.h"

#include <QLibrary>
#include <QtGlobal>

namespace velqo {

namespace {

QString& DataFolder()
{
    static QString folder;
    return folder;
}

QtMessageHandler& PassedHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Qt warns when its web engine is loaded after the application object, and
// again when the OpenGL context it shares with the windows (and the
// attribute asking for sharing) is made then. Here that is meant (the
// engine comes with the first page; the library makes the context at once,
// before any page): those warnings say nothing.
void PassUnlessLateStartWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const char* const kLateStart[] = {
        "Qt WebEngine seems to be initialized from a plugin",
        "QtWebEngine::initialize() called with QCoreApplication object",
        "Attribute Qt::AA_ShareOpenGLContexts must be set before QCoreApplication is created"};
    if (type == QtWarningMsg) {
        for (const char* late : kLateStart) {
            if (message.startsWith(QLatin1String(late)))
                return;
        }
    }
    PassedHandler()(type, context, message);
}

// Starts the engine once its library is loaded, before its first page.
void StartEngine(QLibrary& library)
{
    reinterpret_cast<EngineLibrary::StartFunction>(library.resolve(EngineLibrary::kStartSymbol))(
        DataFolder());
}

OnDemandLibrary& Library()
{
    static OnDemandLibrary library(EngineLibrary::kFileName, "web pages cannot be shown",
                                   {EngineLibrary::kStartSymbol, EngineLibrary::kCreateBrowserSymbol},
                                   &StartEngine);
    return library;
}

}  // namespace

void EngineLibrary::SetDataFolder(const QString& folder)
{
    DataFolder() = folder;
}

QString EngineLibrary::Path()
{
    return Library().Path();
}

EngineBrowser* EngineLibrary::CreateBrowser(QWidget* parent, QObject* bridge)
{
    // The late start's warnings are dropped only while the library loads.
    PassedHandler() = qInstallMessageHandler(PassUnlessLateStartWarning);
    const auto create = reinterpret_cast<CreateBrowserFunction>(Library().Entry(kCreateBrowserSymbol));
    qInstallMessageHandler(PassedHandler());
    return create ? create(parent, bridge) : nullptr;
}

}  // namespace velqo
