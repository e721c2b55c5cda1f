/*
 * Keeps window-leaving keys from the whole application with one event filter on the application
 * object. Once installed, Qt passes the application's events to eventFilter, which asks IsHeldBack
 * about key events and returns true to stop them. Installing and uninstalling share a process-wide
 * pointer to the filter and both refuse to work off the application's thread, because Qt needs a
 * filter and the object it watches on the same thread.
 */
#include "platform/kbdguard/keyboard_filter_hook.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>

namespace velqo {

namespace {

// The one filter of the process; it goes with the application object.
QPointer<KeyboardFilter>& Filter()
{
    // The application object owns the filter as its parent; QPointer turns null when that deletes
    // it, so no stale pointer stays here.
    static QPointer<KeyboardFilter> filter;
    return filter;
}

bool OnApplicationThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool IsKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

}  // namespace

bool KeyboardFilter::IsHeldBack(const QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R)
        return true;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::MetaModifier)
        return true;
    // Shift+Tab arrives as Key_Backtab, so Alt+Shift+Tab needs its own entry.
    if (modifiers & Qt::AltModifier)
        return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_F4;
    if (modifiers & Qt::ControlModifier)
        return key == Qt::Key_Escape;
    return false;
}

bool KeyboardFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (IsKeyEvent(event->type()) && IsHeldBack(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

bool InstallKeyboardFilterHook()
{
    if (!OnApplicationThread())
        return false;
    // A repeated install keeps the existing filter, so one uninstall always switches it off.
    if (!Filter()) {
        QCoreApplication* app = QCoreApplication::instance();
        Filter() = new KeyboardFilter(app);
        app->installEventFilter(Filter());
    }
    return true;
}

bool IsInstalledKeyboardFilterHook()
{
    return !Filter().isNull();
}

bool UninstallKeyboardFilterHook()
{
    if (!Filter() || !OnApplicationThread())
        return false;
    KeyboardFilter* filter = Filter();
    Filter().clear();
    QCoreApplication::instance()->removeEventFilter(filter);
    delete filter;
    return true;
}

}  // namespace velqo
