#pragma once

#include <QString>

class QObject;
class QWidget;

namespace velqo {

class EngineBrowser;

// The web engine's library (the engine's own and the pages built on it),
// loaded when the first view is made: a program that shows no page never
// loads the engine, and one that does starts without it. The library lies
// next to this one, in the build tree as where the programs are installed.
class EngineLibrary {
public:
    static constexpr const char* kFileName = "libplatform_cefview_engine.so";
    // extern "C" functions of the engine library.
    static constexpr const char* kStartSymbol = "velqo_engine_start";
    static constexpr const char* kCreateBrowserSymbol = "velqo_engine_create_browser";
    // Sets up the engine once, before its first page: the profile's storage
    // and cache go below data_folder (the engine's own places when empty).
    using StartFunction = void (*)(const QString& data_folder);
    // A page for a view (parent), its bridge object registered in the page's
    // channel world as "clientBridge".
    using CreateBrowserFunction = EngineBrowser* (*)(QWidget* parent, QObject* bridge);

    // Where the profile keeps its data; set before the first view.
    static void SetDataFolder(const QString& folder);
    // The engine's page for a view, or null where the library cannot be
    // loaded (said once in the log).
    static EngineBrowser* CreateBrowser(QWidget* parent, QObject* bridge);
    static QString Path();
};

}  // namespace velqo
