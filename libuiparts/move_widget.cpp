/*
 * Drags the window with the left button by holding the pointer at a constant offset from the
 * window's corner.
 */
#include "libuiparts/move_widget.h"

#include "libuiparts/window_rules.h"

#include <QMouseEvent>

namespace velqo {

MoveWidget::MoveWidget(QWidget* parent) : DropShadowWidget(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void MoveWidget::mousePressEvent(QMouseEvent* event)
{
    // Stored for any button, because every release uses it. Window at (100, 200), press at (110,
    // 220): offset (10, 20).
    press_offset_ = event->globalPos() - pos();
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void MoveWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_)
        move(event->globalPos() - press_offset_);
}

void MoveWidget::mouseReleaseEvent(QMouseEvent* event)
{
    pressed_ = false;
    KeepTopEdgeOnScreen(this, event->globalPos() - press_offset_);
}

}  // namespace velqo
