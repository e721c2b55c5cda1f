/*
 * Centres a window from the size it has at the time of the call, so size it first; a later resize
 * does not centre it again.
 */
#include "libuiparts/center_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGlobal>

extern "C" void CenterWindow(QWidget* window)
{
    if (!window) {
        qWarning("CenterWindow: no window given");
        return;
    }
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        qWarning("CenterWindow: no screen to centre on");
        return;
    }
    const QPoint centre = screen->availableGeometry().center();
    // Computed in double and truncated toward zero, as the windows expect.
    const int x = static_cast<int>(centre.x() - window->width() * 0.5);
    // With the centre at y 519 and a height of 401, 519 - 200.5 is 318.5, so the window goes to
    // 318.
    const int y = static_cast<int>(centre.y() - window->height() * 0.5);
    window->move(x, y);
}
