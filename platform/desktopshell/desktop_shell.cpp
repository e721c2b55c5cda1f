/*
 * Sends a path to the desktop's URL opener or, over D-Bus, to the file manager. OpenDocument asks
 * IsRunnable first and diverts a path that would run to ShowInFolder, whose fallback opens the
 * containing folder through the same launcher that documents use. The launcher and the chosen bus
 * are process-wide statics reached through accessor functions, so the setters affect each later
 * call. The file manager's answer arrives through the event loop, after ShowInFolder has returned.
 */
#include "platform/desktopshell/desktop_shell.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>
#include <QStringList>

namespace velqo {

namespace {

// How long the file manager may take to answer before the folder is
// opened another way.
const int kFileManagerTimeoutMs = 5000;

DesktopShell::UrlLauncher& Launcher()
{
    static DesktopShell::UrlLauncher launcher;
    return launcher;
}

std::unique_ptr<QDBusConnection>& ChosenBus()
{
    // Null stands for the session bus, which Bus() then looks up at each call.
    static std::unique_ptr<QDBusConnection> bus;
    return bus;
}

QDBusConnection Bus()
{
    return ChosenBus() ? *ChosenBus() : QDBusConnection::sessionBus();
}

bool Launch(const QUrl& url)
{
    // An empty std::function throws when called, so it is tested first; empty selects
    // QDesktopServices.
    if (Launcher())
        return Launcher()(url);
    return QDesktopServices::openUrl(url);
}

// Suffixes of programs and scripts on any desktop, also where the mime
// database does not know them.
const QSet<QString>& RunnableSuffixes()
{
    // Entries are lower case and have no dot, because IsRunnable looks up the lower-cased text
    // after the last dot: "Setup.EXE" is found as "exe".
    static const QSet<QString> suffixes{
        "desktop", "sh",  "bash", "zsh",        "csh",  "ksh",     "fish",     "py",  "pyc", "pyw",
        "pl",      "rb",  "php",  "lua",        "tcl",  "jar",     "appimage", "run", "bin", "out",
        "elf",     "so",  "exe",  "com",        "bat",  "cmd",     "msi",      "msp", "scr", "pif",
        "cpl",     "ps1", "vbs",  "vbe",        "js",   "jse",     "wsf",      "wsh", "hta", "lnk",
        "reg",     "deb", "rpm",  "flatpakref", "snap", "command", "workflow", "app",
    };
    return suffixes;
}

const QStringList& RunnableMimeTypes()
{
    // These are compared with QMimeType::inherits, so a type derived from one of them counts as
    // well.
    static const QStringList types{
        "application/x-executable",
        "application/x-sharedlib",
        "application/x-pie-executable",
        "application/x-shellscript",
        "application/x-desktop",
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/x-msi",
        "application/x-java-archive",
        "application/x-perl",
        "application/x-ruby",
        "text/x-python",
        "text/x-python3",
        "application/x-php",
        "application/javascript",
        "application/x-appimage",
        "application/vnd.appimage",
        "application/x-deb",
        "application/x-rpm",
        "application/x-executable-script",
    };
    return types;
}

// Kinds that open as documents even when the file carries the execute bit
// (every file on some removable disks does).
bool IsDocumentKind(const QMimeType& type)
{
    // Zip is compared by exact name, so a type that merely derives from zip is not taken for a
    // document by that test.
    const QString name = type.name();
    return name.startsWith(QLatin1String("image/")) || name.startsWith(QLatin1String("video/")) ||
           name.startsWith(QLatin1String("audio/")) || type.inherits(QStringLiteral("application/pdf")) ||
           name.startsWith(QLatin1String("application/vnd.openxmlformats-officedocument")) ||
           name.startsWith(QLatin1String("application/vnd.ms-")) ||
           name.startsWith(QLatin1String("application/vnd.oasis.opendocument")) ||
           name == QLatin1String("application/msword") || name == QLatin1String("application/zip");
}

bool FileManagerPresent(const QDBusConnection& bus)
{
    QDBusConnectionInterface* names = bus.interface();
    if (!names)
        return false;
    const QString service = QString::fromLatin1(DesktopShell::kFileManagerService);
    // A file manager already on the bus settles the question. Otherwise the bus is asked which
    // services it can start on demand, since one that is not running yet can still take the call.
    if (names->isServiceRegistered(service))
        return true;
    const QDBusMessage list = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                             "org.freedesktop.DBus", "ListActivatableNames");
    // Blocks the calling thread for up to 5000 ms. A timeout or error comes back as a message of
    // another type and counts as no file manager.
    const QDBusMessage reply = bus.call(list, QDBus::Block, kFileManagerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toStringList().contains(service);
}

bool OpenFolderOf(const QString& path)
{
    // The folder is taken from the path's text, so the file need not exist: "/data/in/a.sh" gives
    // "/data/in".
    return Launch(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace

bool DesktopShell::IsRunnable(const QString& path)
{
    const QFileInfo file(path);
    // Must come before the suffix test: a folder named "tools.app" would otherwise count as a
    // program.
    if (file.isDir())
        return false;
    const QString suffix = file.suffix().toLower();
    // The name decides before the content, so a listed suffix is enough even when the file is
    // missing or holds plain text.
    if (RunnableSuffixes().contains(suffix))
        return true;
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(file);
    for (const QString& runnable : RunnableMimeTypes()) {
        if (type.inherits(runnable))
            return true;
    }
    // What is left is judged by the execute bit. An image with mode 0777 is still a document,
    // while an executable file of an unlisted, non-document kind counts as a program.
    return file.exists() && file.isExecutable() && !IsDocumentKind(type);
}

bool DesktopShell::OpenDocument(const QString& path)
{
    if (path.isEmpty())
        return false;
    // True from this branch means that the folder was shown or requested, not that the file was
    // opened.
    if (IsRunnable(path)) {
        qDebug() << "desktop shell: not opening a program, showing its folder:" << path;
        return ShowInFolder(path);
    }
    return Launch(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool DesktopShell::ShowInFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QDBusConnection bus = Bus();
    // Checked before the call is sent, so that without a file manager the caller gets the real
    // result of opening the folder.
    if (!bus.isConnected() || !FileManagerPresent(bus))
        return OpenFolderOf(path);
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath,
                                                       kFileManagerService, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    // The watcher has no parent and outlives this function, so the lambda holds its own copy of
    // path and disposes of the watcher itself. It uses deleteLater because it runs inside the
    // watcher's own signal.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* done) {
        if (done->isError()) {
            qDebug() << "desktop shell: the file manager did not answer:" << done->error().message();
            OpenFolderOf(path);
        }
        done->deleteLater();
    });
    // Reports only that the request was sent. A later error opens the folder instead, and the
    // result of that is dropped.
    return true;
}

void DesktopShell::SetUrlLauncher(UrlLauncher launcher)
{
    // Passing an empty launcher brings back QDesktopServices.
    Launcher() = std::move(launcher);
}

void DesktopShell::SetBus(const QDBusConnection& bus)
{
    ChosenBus() = std::make_unique<QDBusConnection>(bus);
}

void DesktopShell::ResetBus()
{
    ChosenBus().reset();
}

}  // namespace velqo
