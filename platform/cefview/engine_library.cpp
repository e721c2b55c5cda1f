#include "platform/cefview/engine_library.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QtGlobal>

#include <dlfcn.h>

namespace velqo {

namespace {

QString& DataFolder()
{
    static QString folder;
    return folder;
}

// The folder of the library this function is in.
QString OwnFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&OwnFolder), &info) != 0 && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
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

}  // namespace

void EngineLibrary::SetDataFolder(const QString& folder)
{
    DataFolder() = folder;
}

QString EngineLibrary::Path()
{
    return OwnFolder() + QLatin1Char('/') + QLatin1String(kFileName);
}

EngineBrowser* EngineLibrary::CreateBrowser(QWidget* parent, QObject* bridge)
{
    const CreateBrowserFunction create = Load();
    return create ? create(parent, bridge) : nullptr;
}

EngineLibrary::CreateBrowserFunction EngineLibrary::Load()
{
    // Tried once: a library that failed to load fails again.
    static bool tried = false;
    static CreateBrowserFunction create = nullptr;
    if (tried)
        return create;
    tried = true;
    // Never unloaded: the engine's threads and objects live to the end.
    QLibrary library(Path());
    QElapsedTimer loading;
    loading.start();
    PassedHandler() = qInstallMessageHandler(PassUnlessLateStartWarning);
    const bool loaded = Start(library);
    qInstallMessageHandler(PassedHandler());
    if (loaded)
        qInfo().noquote() << "web engine loaded and started in" << loading.elapsed() << "ms";
    create =
        loaded ? reinterpret_cast<CreateBrowserFunction>(library.resolve(kCreateBrowserSymbol)) : nullptr;
    return create;
}

bool EngineLibrary::Start(QLibrary& library)
{
    if (!QFileInfo::exists(library.fileName())) {
        qCritical().noquote() << "web pages cannot be shown: the web engine's library is missing:"
                              << library.fileName();
        return false;
    }
    if (!library.load()) {
        qCritical().noquote() << "web pages cannot be shown: the web engine's library did not load:"
                              << library.errorString();
        return false;
    }
    const auto start = reinterpret_cast<StartFunction>(library.resolve(kStartSymbol));
    if (!start || !library.resolve(kCreateBrowserSymbol)) {
        qCritical().noquote() << "web pages cannot be shown:" << library.fileName()
                              << "is not the web engine's library";
        return false;
    }
    start(DataFolder());
    return true;
}

}  // namespace velqo
