// The browser program: shows the page given as the first argument in a
// frameless window; see BrowserWindow for what it does to the client.
#include "libbedrock/log_mask.h"
#include "libbedrock/program_names.h"
#include "libuiparts/shadow_window.h"
#include "webviewer/browser_window.h"

#include <QApplication>
#include <QUrl>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

// Pages come from the web or from files; nothing else is shown.
bool AcceptedUrl(const QString& text)
{
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("file"));
}

void PrepareWebEngine()
{
    // The engine's sandbox cannot run as root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace

int main(int argc, char* argv[])
{
    PrepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QLatin1String(velqo::program_names::kOrganizationName));
    QCoreApplication::setApplicationName(QLatin1String(velqo::program_names::kApplicationName));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return 0;
    const QString url = arguments.at(1);
    if (!AcceptedUrl(url)) {
        std::fprintf(stderr, "webviewer: only http, https and file URLs are shown: %s\n",
                     velqo::LogMask::Masked(url).toLocal8Bit().constData());
        return 2;
    }

    auto frame = std::make_unique<velqo::ShadowWindow>();
    frame->setAccessibleName(QStringLiteral("Webviewer_ShadowWindow"));
    std::unique_ptr<velqo::BrowserWindow> window;
    if (velqo::IsStudentUrl(url))
        window = std::make_unique<velqo::StudentBrowserWindow>(url);
    else
        window = std::make_unique<velqo::TeacherBrowserWindow>(url);
    window->InitializeWindow();

    window->setDropShadowWindow(frame.get());
    frame->setWidget(window.get());
    frame->resize(window->width() + 10, window->height() + 10);

    frame->show();
    window->show();
    const int result = app.exec();
    window.reset();
    frame.reset();
    return result;
}
