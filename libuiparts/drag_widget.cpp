/*
 * Passes mouse events to an EdgeResizer, which holds the state of the gesture; the public methods
 * end that gesture or read whether it is on.
 */
#include "libuiparts/drag_widget.h"

#include <QMouseEvent>

namespace velqo {

DragWidget::DragWidget(QWidget* parent) : Dialog(parent), resizer_(this)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    // Delivers moves without a button held, so the resizer also sees hovering.
    setAttribute(Qt::WA_MouseTracking);
}

void DragWidget::mouseRelease()
{
    resizer_.EndGesture();
}

bool DragWidget::is_left_press_down()
{
    return resizer_.pressed();
}

void DragWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    resizer_.Press(event);
}

void DragWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A maximized window is neither moved nor resized.
    if (isMaximized())
        return;
    resizer_.Move(event);
    QWidget::mouseMoveEvent(event);
}

void DragWidget::mouseReleaseEvent(QMouseEvent* event)
{
    resizer_.Release(event);
}

}  // namespace velqo
