/*
 * Tells whether the caller is on the widget application's thread and whether a call can be handed
 * to it; a plain QCoreApplication counts as no application.
 */
#include "libuiparts/ui_thread.h"

#include <QApplication>
#include <QThread>
#include <QtGlobal>

namespace velqo {

bool OnUiThread()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

bool CanHandToUiThread(const char* what)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("%s: no widget application, refused", what);
        return false;
    }
    qDebug("%s: called off the user-interface thread, handed over to it", what);
    return true;
}

}  // namespace velqo
