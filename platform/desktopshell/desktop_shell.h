#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace velqo {

// What the client asks of the desktop for a file it downloaded: open it with
// the program the desktop associates with its kind, or show it in its
// folder. A file that would run as a program (an executable, a script, a
// launcher) is never opened: it is shown in its folder instead.
class DesktopShell {
public:
    // Hands an address to the desktop; QDesktopServices::openUrl unless a
    // test put another in place.
    using UrlLauncher = std::function<bool(const QUrl& url)>;

    static constexpr const char* kFileManagerService = "org.freedesktop.FileManager1";
    static constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";

    // False when there is nothing to open or the desktop refused.
    static bool OpenDocument(const QString& path);
    // Asks the file manager to show the file selected in its folder; where
    // no file manager answers on the session bus, the folder is opened.
    static bool ShowInFolder(const QString& path);
    // Whether opening the file would run it.
    static bool IsRunnable(const QString& path);

    static void SetUrlLauncher(UrlLauncher launcher);
    // The bus asked for the file manager; the session bus by default.
    static void SetBus(const QDBusConnection& bus);
    static void ResetBus();
};

}  // namespace velqo
