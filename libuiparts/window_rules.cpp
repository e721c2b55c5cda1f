/*
 * Sets layout margins and corrects the position of windows.
 */
#include "libuiparts/window_rules.h"

#include <QLayout>
#include <QPoint>
#include <QWidget>

namespace velqo {

void ApplyShadowLayoutMargin(QWidget* window, int margin)
{
    QLayout* layout = window->layout();
    if (!layout)
        return;
    const int value = window->isMaximized() ? 0 : margin;
    layout->setContentsMargins(value, value, value, value);
}

void KeepTopEdgeOnScreen(QWidget* window, const QPoint& position)
{
    // Dropped at (300, -12) the window goes to (300, 0); at y = 5 it is not moved.
    if (position.y() <= 0)
        window->move(position.x(), 0);
}

}  // namespace velqo
