#include "tests/lesson/first_paint_watch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <utility>

namespace velqo::test {

FirstPaintWatch::FirstPaintWatch(QString window_class, std::function<void(long long)> painted)
    : window_class_(std::move(window_class)), painted_(std::move(painted))
{
    qApp->installEventFilter(this);
}

long long MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool FirstPaintWatch::IsWatchedWindow(QObject* object) const
{
    // The window system's expose goes to the window, the repaint manager's
    // update request to its top-level widget.
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->isWindow() && widget->inherits(window_class_.toLatin1().constData());
    if (!object->isWindowType())
        return false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == object)
            return top->inherits(window_class_.toLatin1().constData());
    }
    return false;
}

bool FirstPaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (!painted_)
        return false;
    if (dispatching_) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget &&
            widget->window()->inherits(window_class_.toLatin1().constData()))
            painted_inside_ = true;
        return false;
    }
    const bool exposes = event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest;
    if (!exposes || !IsWatchedWindow(watched))
        return false;
    // The window's own handling paints its widgets and flushes them to the
    // screen; the moment is taken after it.
    dispatching_ = true;
    watched->event(event);
    dispatching_ = false;
    if (painted_inside_) {
        const long long now = MonotonicNs();
        qApp->removeEventFilter(this);
        std::exchange(painted_, nullptr)(now);
        deleteLater();
    }
    // Delivered here: not a second time.
    return true;
}

}  // namespace velqo::test
