#pragma once

// The network access manager of the calling thread, shared by the engine's
// exchanges on that thread so that kept-alive connections are used again.
// It is made on first use and destroyed on its own thread: a detached
// worker's when the worker ends, the application thread's when the
// application object goes (or earlier, by Release); any other thread that
// runs exchanges calls Release before it ends. It keeps no cookies, so one
// exchange never sends what a server told another.

class QNetworkAccessManager;

namespace velqo {

class ThreadNetwork {
public:
    // The calling thread's manager; null without an application object (the
    // caller then makes a manager of its own for the exchange).
    static QNetworkAccessManager* Manager();

    // Destroys the calling thread's manager with its idle connections; the
    // next exchange on the thread makes a new one. Not while an exchange
    // runs on this thread.
    static void Release();

    // Whether the calling thread has a manager now.
    static bool HasManager();
};

}  // namespace velqo
