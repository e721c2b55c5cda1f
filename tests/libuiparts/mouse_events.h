/*
 * Turns a global point into a mouse event and sends it straight to a window, so tests can press,
 * drag, hover and release without a real pointer. Delivery is synchronous: the window has handled
 * the event when the call returns.
 */
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace velqo::test {

// Sends a mouse event with an exact global position, as the window system
// would deliver it to the window.
inline void SendMouse(QWidget& window, QEvent::Type type, const QPoint& global,
                      Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(type, window.mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

inline void Press(QWidget& window, const QPoint& global, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(window, QEvent::MouseButtonPress, global, button, button);
}

inline void Drag(QWidget& window, const QPoint& global, Qt::MouseButtons held = Qt::LeftButton)
{
    SendMouse(window, QEvent::MouseMove, global, Qt::NoButton, held);
}

inline void Hover(QWidget& window, const QPoint& global)
{
    SendMouse(window, QEvent::MouseMove, global);
}

inline void Release(QWidget& window, const QPoint& global, Qt::MouseButton button = Qt::LeftButton)
{
    // The released button is named as the cause but is no longer among the held ones, hence the
    // empty state.
    SendMouse(window, QEvent::MouseButtonRelease, global, button, Qt::NoButton);
}

}  // namespace velqo::test
